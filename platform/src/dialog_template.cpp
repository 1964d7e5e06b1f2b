// Reading dialog templates with every length checked.
#include "dialog_template.h"

#include "win/littleendian.h"
#include "win/user.h"

namespace platform::dialogs {
namespace {

// A cursor over the template's bytes; a read past the end fails and keeps
// failing.
class Reader {
public:
    // Borrows the bytes, which must outlive the reader.
    Reader(const BYTE* data, std::size_t size) : data_(data), size_(size) {}

    // Failed reads return zero or empty values, so a caller may read a run of fields and test once
    // at the end.
    bool Ok() const { return ok_; }

    WORD Word()
    {
        if (!Need(2)) return 0;
        const WORD v = win::LoadLe16({data_, size_}, pos_);
        pos_ += 2;
        return v;
    }
    DWORD Dword()
    {
        // Two statements fix the order, low half first: the bytes 78 56 34 12 give 0x12345678.
        const DWORD low = Word();
        const DWORD high = Word();
        return low | (high << 16);
    }
    short Short() { return static_cast<short>(Word()); }
    BYTE Byte()
    {
        if (!Need(1)) return 0;
        return data_[pos_++];
    }
    std::u16string Text()
    {
        std::u16string text;
        for (;;) {
            const WORD ch = Word();
            // Text without a terminating zero ends here too, when Word runs out of bytes, and
            // leaves the reader failed.
            if (!ok_ || ch == 0) return text;
            text += static_cast<char16_t>(ch);
        }
    }
    NameOrOrdinal Name()
    {
        NameOrOrdinal name;
        if (!Need(2)) return name;
        // Only looked at, not consumed: unless it is the 0xFFFF mark, it is the first character of
        // the text, or the zero of an empty one. FF FF 80 00 reads as ordinal 0x80.
        const WORD first = win::LoadLe16({data_, size_}, pos_);
        if (first == 0xFFFF) {
            pos_ += 2;
            name.isOrdinal = true;
            name.ordinal = Word();
        } else {
            name.text = Text();
        }
        return name;
    }
    std::vector<BYTE> Bytes(std::size_t count)
    {
        // Checked before the vector is made, so a false count cannot cause a large allocation.
        if (!Need(count)) return {};
        std::vector<BYTE> bytes(data_ + pos_, data_ + pos_ + count);
        pos_ += count;
        return bytes;
    }
    void AlignTo4()
    {
        // Rounds up to a multiple of 4 from the template's start, not by memory address: 45
        // becomes 48, and 48 stays.
        const std::size_t aligned = (pos_ + 3) & ~std::size_t{3};
        if (aligned > size_) {
            // The last item may end the template without its padding.
            pos_ = size_;
            return;
        }
        pos_ = aligned;
    }

private:
    bool Need(std::size_t count)
    {
        // Compares with the bytes left instead of adding to pos_, which could overflow. The
        // subtraction cannot wrap because pos_ never passes size_.
        if (!ok_ || count > size_ - pos_) {
            ok_ = false;
            return false;
        }
        return true;
    }

    const BYTE* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

}  // namespace

// Fills a local template and moves it to out only at the end, so out is unchanged on failure.
bool ReadDialogTemplate(const BYTE* data, std::size_t size, DialogTemplate& out)
{
    if (data == nullptr) return false;
    Reader r(data, size);
    DialogTemplate t;
    WORD count = 0;
    // The size is tested before the bytes are indexed. Anything without this 01 00 FF FF start is
    // read as the classic form, where the style comes first.
    if (size >= 4 && data[0] == 1 && data[1] == 0 && data[2] == 0xFF && data[3] == 0xFF) {
        t.extended = true;
        r.Word();
        r.Word();
        t.helpId = r.Dword();
        t.exStyle = r.Dword();
        t.style = r.Dword();
    } else {
        t.style = r.Dword();
        t.exStyle = r.Dword();
    }
    count = r.Word();
    t.x = r.Short();
    t.y = r.Short();
    t.cx = r.Short();
    t.cy = r.Short();
    t.menu = r.Name();
    t.windowClass = r.Name();
    t.title = r.Text();
    // Without DS_SETFONT the font fields are absent from the bytes, and the items follow the
    // title.
    if (t.style & DS_SETFONT) {
        t.hasFont = true;
        t.pointSize = r.Word();
        if (t.extended) {
            t.weight = r.Word();
            t.italic = r.Byte();
            t.charset = r.Byte();
        }
        t.face = r.Text();
    }
    // Catches a cut-off head even when the item count is zero and the loop's own check never runs.
    if (!r.Ok()) return false;
    for (WORD i = 0; i < count; ++i) {
        r.AlignTo4();
        ItemTemplate item;
        if (t.extended) {
            item.helpId = r.Dword();
            item.exStyle = r.Dword();
            item.style = r.Dword();
        } else {
            item.style = r.Dword();
            item.exStyle = r.Dword();
        }
        item.x = r.Short();
        item.y = r.Short();
        item.cx = r.Short();
        item.cy = r.Short();
        item.id = t.extended ? r.Dword() : r.Word();
        item.windowClass = r.Name();
        item.title = r.Name();
        const WORD extra = r.Word();
        // The classic form counts the count word itself in a nonzero count.
        const std::size_t dataSize = (!t.extended && extra >= 2) ? extra - 2u : extra;
        // A count of 6 means 4 bytes of data in the classic form and 6 in the extended one.
        item.data = r.Bytes(dataSize);
        // An item must name a class, while its title may be empty.
        if (!r.Ok() || item.windowClass.empty()) return false;
        t.items.push_back(std::move(item));
    }
    out = std::move(t);
    return true;
}

namespace {

// The counterpart of Reader: each method appends the layout that the Reader method of the same
// kind takes in.
class Writer {
public:
    void Word(WORD v) { win::AppendLe16(bytes_, v); }
    void Dword(DWORD v) { win::AppendLe32(bytes_, v); }
    void Byte(BYTE v) { bytes_.push_back(v); }
    void Text(const std::u16string& text)
    {
        for (char16_t ch : text) Word(static_cast<WORD>(ch));
        Word(0);
    }
    void Name(const NameOrOrdinal& name)
    {
        if (name.isOrdinal) {
            Word(0xFFFF);
            Word(name.ordinal);
        } else {
            Text(name.text);
        }
    }
    // Padding counts from the start of the buffer, which is the template's start, so it agrees
    // with Reader.
    void AlignTo4()
    {
        while (bytes_.size() % 4) bytes_.push_back(0);
    }
    // Moves the buffer out, so this is the last call on a writer.
    std::vector<BYTE> Take() { return std::move(bytes_); }

private:
    std::vector<BYTE> bytes_;
};

}  // namespace

// Writes the extended form whatever t.extended says. The order of fields must stay in step with
// ReadDialogTemplate.
std::vector<BYTE> WriteDialogTemplate(const DialogTemplate& t)
{
    Writer w;
    w.Word(1);
    w.Word(0xFFFF);
    w.Dword(t.helpId);
    w.Dword(t.exStyle);
    // The style bit follows hasFont, so a reader expects font fields exactly when they are written
    // below.
    w.Dword(t.hasFont ? t.style | DS_SETFONT : t.style & ~DWORD{DS_SETFONT});
    w.Word(static_cast<WORD>(t.items.size()));
    for (short v : {t.x, t.y, t.cx, t.cy}) w.Word(static_cast<WORD>(v));
    w.Name(t.menu);
    w.Name(t.windowClass);
    w.Text(t.title);
    if (t.hasFont) {
        w.Word(t.pointSize);
        w.Word(t.weight);
        w.Byte(t.italic);
        w.Byte(t.charset);
        w.Text(t.face);
    }
    for (const auto& item : t.items) {
        w.AlignTo4();
        w.Dword(item.helpId);
        w.Dword(item.exStyle);
        w.Dword(item.style);
        for (short v : {item.x, item.y, item.cx, item.cy}) w.Word(static_cast<WORD>(v));
        w.Dword(item.id);
        w.Name(item.windowClass);
        w.Name(item.title);
        // Counts the data alone, as the extended form does, without the 2 bytes of the count word.
        w.Word(static_cast<WORD>(item.data.size()));
        for (BYTE b : item.data) w.Byte(b);
    }
    return w.Take();
}

DialogTemplate ShellFontDialog(DWORD style, short cx, short cy, std::u16string title)
{
    DialogTemplate t;
    t.extended = true;
    // The bit and hasFont are set together, so code that looks at either one finds the font.
    t.style = style | DS_SETFONT;
    t.cx = cx;
    t.cy = cy;
    t.title = std::move(title);
    t.hasFont = true;
    t.pointSize = 8;
    t.weight = 400;
    t.face = u"MS Shell Dlg";
    return t;
}

// The class is stored as an ordinal, unchecked here; PredefinedClass turns it into a name. The
// title is always text, and helpId and exStyle stay 0.
ItemTemplate PredefinedItem(WORD classOrdinal, DWORD id, std::u16string text, short x, short y, short cx, short cy,
                            DWORD style)
{
    ItemTemplate item;
    item.style = style;
    item.x = x;
    item.y = y;
    item.cx = cx;
    item.cy = cy;
    item.id = id;
    item.windowClass.isOrdinal = true;
    item.windowClass.ordinal = classOrdinal;
    item.title.text = std::move(text);
    return item;
}

// An empty result lets the caller tell an unknown ordinal from a class.
std::u16string PredefinedClass(WORD ordinal)
{
    switch (ordinal) {
    case 0x80: return u"Button";
    case 0x81: return u"Edit";
    case 0x82: return u"Static";
    case 0x83: return u"ListBox";
    case 0x84: return u"ScrollBar";
    case 0x85: return u"ComboBox";
    default: return {};
    }
}

}  // namespace platform::dialogs
