/*
 * Decides whether a path taken from settings may be used as the document-property file. The form
 * of the path is checked first, then its place below the user's profile folder, and the file
 * system is asked about the file last.
 */
#include "docpropfile.h"

#include "support/convert.h"
#include "win/environment.h"
#include "win/files.h"

namespace Kvpf {

bool IsUsableDocPropPath(const std::u16string& path)
{
    if (path.size() < 4 || path[1] != u':' || path[2] != u'\\') return false;
    const char16_t drive = path[0];
    if (!((drive >= u'A' && drive <= u'Z') || (drive >= u'a' && drive <= u'z'))) return false;
    std::size_t start = 3;
    // The bound includes the end of the text, so a trailing separator leaves one empty part and is
    // refused, as in "C:\a\".
    while (start <= path.size()) {
        std::size_t end = path.find_first_of(u"\\/", start);
        if (end == std::u16string::npos) end = path.size();
        const std::u16string_view part(path.data() + start, end - start);
        if (part.empty() || part == u"." || part == u"..") return false;
        start = end + 1;
    }
    // Only a file of the user's own folder: the path comes from a devmode,
    // which any application or another user's document may carry.
    WCHAR profile[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableW(u"USERPROFILE", profile, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return false;
    std::u16string folder(profile, length);
    // The closing backslash keeps "C:\Users\ab\f.ini" from matching the folder "C:\Users\a".
    if (folder.back() != u'\\') folder += u'\\';
    if (path.size() <= folder.size() || !EqualNoCase(std::u16string_view(path).substr(0, folder.size()), folder))
        return false;
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return true;
    return (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
}

}  // namespace Kvpf
