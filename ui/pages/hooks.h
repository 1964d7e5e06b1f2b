// The pages' entries of the hook table (base/uihooks.h): the sheet runs the
// page settings' checks when it opens and completes the job type on a
// reload through them.
#pragma once

namespace Kvpf {

// Fills checkPagesOnOpen (pages/opencheck.h) and completeJobType
// (pages/jobtypecheck.h). Installing again writes the same entries.
void InstallPagesHooks();

}  // namespace Kvpf
