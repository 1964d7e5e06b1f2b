// Whether an existing special-pages element uses an option that the current
// settings no longer allow: the options of the Add dialogs' features that
// the constraint engine dims or hides, collected with the three Add dialogs
// counted as open, and refreshed each time the special-pages page becomes
// active. One manager per process, used on the user-interface thread only.
#pragma once

#include <string>
#include <vector>

namespace Kvpf {

class CSPElement;
class IDataMgr;

class CSPConstraintMgr {
public:
    // The one manager of the process, made on the first call with empty
    // lists and destroyed at process exit.
    static CSPConstraintMgr* GetInstance();

    CSPConstraintMgr() = default;
    CSPConstraintMgr(const CSPConstraintMgr&) = delete;
    CSPConstraintMgr& operator=(const CSPConstraintMgr&) = delete;
    virtual ~CSPConstraintMgr() = default;

    // Rebuilds the five lists; "IsOpenAdd...Dialog" read "True" meanwhile
    // and keep their values afterwards.
    void Refresh(IDataMgr* dataMgr);

    virtual bool IsElementConstrained(const CSPElement* element) const;
    virtual void CollectCoverConstraints(IDataMgr* dataMgr);
    virtual void CollectInsertConstraints(IDataMgr*) {}
    virtual void CollectExceptionConstraints(IDataMgr* dataMgr);
    virtual void CollectPaperConstraints(IDataMgr* dataMgr);
    // Appends the feature's options whose action is dim (8) or hide (9).
    virtual void CollectConstrainedOptions(IDataMgr* dataMgr, const std::string& feature,
                                           std::vector<std::string>& list);

    const std::vector<std::string>& CoverOptions() const { return coverOptions_; }
    const std::vector<std::string>& CoverPrintingOptions() const { return coverPrintingOptions_; }
    const std::vector<std::string>& ExceptionDuplex() const { return exceptionDuplex_; }
    const std::vector<std::string>& PaperSizes() const { return paperSizes_; }
    const std::vector<std::string>& PaperTypes() const { return paperTypes_; }

private:
    std::vector<std::string> coverOptions_;
    std::vector<std::string> coverPrintingOptions_;
    std::vector<std::string> exceptionDuplex_;
    std::vector<std::string> paperSizes_;
    std::vector<std::string> paperTypes_;
};

}  // namespace Kvpf
