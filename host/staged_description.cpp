/*
 * Tries out a driver's description before installation by writing its files to a temporary folder,
 * then parsing and compiling them there. CheckStagedDescription sets the load order, fills a
 * StagingFolder through StagedFile::ForEachBlock and builds the tree and the image only to see
 * whether they raise. A parser error names the temporary folder, so InSourceFolder rewrites it to
 * the folder the user knows. The StagingFolder removes its files when the check ends, by success
 * or by exception.
 */
#include "host/staged_description.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "dxd/dxdimage.h"
#include "dxd/dxdtree.h"
#include "host/host_error.h"
#include "host/utf8_text.h"
#include "machine/machine.h"
#include "support/convert.h"
#include "win/files.h"

namespace host {
namespace {

constexpr const char* kNotLoaded = "the driver's description does not load, nothing was installed: ";

bool HasExtension(const std::string& name, std::string_view extension)
{
    // The name must be longer than the extension, so a file called just ".dxd" does not count as
    // one.
    return name.size() > extension.size() &&
           Kvpf::EqualNoCase(std::string_view(name).substr(name.size() - extension.size()), extension);
}

// Libraries and pictures are never part of a description; the rest is
// staged so that whatever a description includes is found beside it.
bool IsStaged(const std::string& name)
{
    for (std::string_view skipped : {".so", ".dll", ".bmp", ".res"})
        if (HasExtension(name, skipped)) return false;
    return true;
}

// The folder's Windows path (with its trailing backslash), removed with
// everything in it at the end of the check.
class StagingFolder {
public:
    StagingFolder()
    {
        WCHAR temp[MAX_PATH] = {};
        const DWORD length = GetTempPathW(MAX_PATH, temp);
        // GetTempPathW returns the length it needs when the buffer is too small, so a length of
        // MAX_PATH or more means that temp holds no usable path.
        if (length == 0 || length >= MAX_PATH) throw HostError("no temporary folder to check the description in");
        // The process number keeps two running programs apart. Within one process the name is the
        // same each time, so only one StagingFolder may exist at once: a second would empty the
        // first.
        path_ = std::u16string(temp, length) + u"drvhost-stage-" + machine::FromUtf8(std::to_string(::getpid())) + u"\\";
        host_ = machine::HostPath(path_);
        // Clears what a killed process with the same number may have left. The error is not looked
        // at here because create_directories returns false for a folder that is still there, and
        // that raises.
        std::error_code ec;
        std::filesystem::remove_all(host_, ec);
        if (!std::filesystem::create_directories(host_, ec))
            throw HostError("cannot create the folder " + ShownPath(host_) + " to check the description in");
    }
    ~StagingFolder()
    {
        // The error_code form reports a failure without throwing, which a destructor must not do
        // while another exception is under way.
        std::error_code ec;
        std::filesystem::remove_all(host_, ec);
    }
    // A copy would remove the same folder a second time, perhaps while the other is still in use.
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;

    const std::u16string& Path() const { return path_; }
    void Write(const StagedFile& file) const
    {
        const std::string target = host_ + "/" + file.name;
        FILE* out = std::fopen(target.c_str(), "wb");
        if (out == nullptr) throw HostError("cannot stage " + ShownText(file.name) + " in " + ShownPath(host_));
        bool ok = true;
        try {
            file.ForEachBlock([&](const char* block, std::size_t size) {
                // After one failed write the later blocks are skipped, and ok stays false until
                // the file is closed.
                ok = ok && std::fwrite(block, 1, size, out) == size;
            });
        } catch (...) {
            // ForEachBlock raises when the source file has changed or cannot be read, and the open
            // file must be closed on that way out too.
            std::fclose(out);
            throw;
        }
        // fclose writes out what is still buffered, so a full disk may show only here. It stands
        // first in the condition so that the file is closed even when ok is already false.
        if (std::fclose(out) != 0 || !ok)
            throw HostError("cannot stage " + ShownText(file.name) + " in " + ShownPath(host_));
    }

private:
    std::u16string path_;
    std::string host_;
};

// The parser's message with the staged paths given as the driver folder's,
// quoted: a staged file's "FOLDER/NAME", any other staged path's
// "FOLDER"/REST.
std::string InSourceFolder(std::string message, const std::string& stagedPrefix, const std::string& sourceFolder,
                           const std::vector<StagedFile>& files)
{
    for (std::size_t at = message.find(stagedPrefix); at != std::string::npos;) {
        std::string name;
        // The longest matching name wins: for "a.dxdt" in the message both "a.dxd" and "a.dxdt"
        // match, and the shorter would leave a stray "t" behind the quoted path.
        for (const StagedFile& f : files)
            if (message.compare(at + stagedPrefix.size(), f.name.size(), f.name) == 0 && f.name.size() > name.size())
                name = f.name;
        const std::string shown =
            name.empty() ? ShownPath(sourceFolder) + "/" : ShownPath(sourceFolder + "/" + name);
        message.replace(at, stagedPrefix.size() + name.size(), shown);
        // The search goes on behind the inserted text, so a source folder that itself contains the
        // staged prefix cannot make the loop endless.
        at = message.find(stagedPrefix, at + shown.size());
    }
    return message;
}

}  // namespace

void StagedFile::ForEachBlock(const std::function<void(const char* block, std::size_t size)>& take) const
{
    constexpr std::uint64_t kBlock = 1u << 20;
    const std::uint64_t size = Size();
    // Half the size rounded up for the first block, then the rest, each capped at kBlock: 5 bytes
    // go out as 3 and 2, 3 MB as three blocks of 1 MB. The result depends only on done, so the
    // loops can call it for both the block and the step. With size 0 it is not called.
    const auto part = [&](std::uint64_t done) { return std::min(done == 0 ? (size + 1) / 2 : size - done, kBlock); };
    if (source.empty()) {
        for (std::uint64_t done = 0; done < size; done += part(done))
            take(bytes.data() + done, static_cast<std::size_t>(part(done)));
        return;
    }
    // The very file that was checked, as it was: one changed since would
    // install what no check saw.
    const std::string changed = named + " changed while it was installed; nothing was installed: " + ShownPath(source);
    const RegularHostFile file(source, named + ":", named + " is ",
                               ", not a regular file; only regular files are installed: " + ShownPath(source), size,
                               changed);
    // The comparison uses the file as opened and comes before the first block, so take gets
    // nothing from a file whose stamp differs. An empty file is checked as well.
    if (!(file.Stamp() == checked)) throw HostError(changed);
    // No part is larger than the whole file or than kBlock, so this one buffer serves every read.
    std::vector<char> buffer(static_cast<std::size_t>(std::min(size, kBlock)));
    for (std::uint64_t done = 0; done < size; done += part(done)) {
        file.ReadAt(done, buffer.data(), static_cast<std::size_t>(part(done)));
        take(buffer.data(), static_cast<std::size_t>(part(done)));
    }
}

std::uint64_t DescriptionTextLimit(const std::string& name)
{
    for (std::string_view text : {".dxd", ".dxdt", ".dxds", ".dxi"})
        if (HasExtension(name, text)) return Kvpf::CDxdTree::kMaxFileBytes;
    return 0;
}

std::string DescriptionTooLarge(const std::string& sourceFolder, const std::string& name)
{
    return std::string(kNotLoaded) + ShownPath(sourceFolder + "/" + name) + " is larger than " +
           std::to_string(Kvpf::CDxdTree::kMaxFileBytes >> 20) + " MB";
}

void CheckStagedDescription(const std::string& sourceFolder, const std::vector<StagedFile>& files)
{
    std::vector<std::string> order;
    // The groups form the outer loop, so they decide the order and the list order counts only
    // within a group: "a.dxds", "b.dxdt", "c.dxd" become c, b, a. A name ends in at most one of
    // these extensions and so is listed once at most.
    for (const auto& group : {std::vector<std::string_view>{".dxd", ".dxdb"}, {".dxdt"}, {".dxds"}})
        for (const StagedFile& f : files)
            for (std::string_view extension : group)
                if (HasExtension(f.name, extension)) order.push_back(f.name);
    if (order.empty()) return;

    // Declared outside the try block so that the folder outlives the tree and the image and its
    // path is still known in the handler. A staging failure keeps its own message.
    const StagingFolder stage;
    // Everything is written before parsing starts, because a description may include a file that
    // comes later in the list.
    for (const StagedFile& f : files)
        if (IsStaged(f.name)) stage.Write(f);
    const std::string stagedPrefix = machine::ToUtf8(stage.Path());
    try {
        // The first file creates the tree and the others are loaded into it, so later files build
        // on earlier ones. The image is compiled after the last and then dropped.
        Kvpf::CDxdTree tree(stage.Path() + machine::FromUtf8(order.front()));
        for (std::size_t i = 1; i < order.size(); ++i) tree.Load(stage.Path() + machine::FromUtf8(order[i]));
        const Kvpf::CDxdImage image(tree);
    } catch (const std::exception& e) {
        // Names from the description (an included file's) reach the
        // terminal only as the one quoting writes control bytes.
        throw HostError(std::string(kNotLoaded) +
                        InSourceFolder(ControlBytesShown(e.what()), stagedPrefix, sourceFolder, files));
    }
}

}  // namespace host
