#include "imaging/HeifGrid.h"

#include "imaging/DecodeSupport.h"

#include <QByteArray>
#include <QIODevice>

#include <algorithm>
#include <cmath>
#include <vector>

namespace pixolt::decode {

namespace {

// The meta box (item information, locations, item data) is small; a larger
// one is not looked into.
constexpr qint64 kMaxMetaBytes = qint64(16) << 20;

// Big-endian fields read from a byte range; a read past its end sets `bad`.
struct Reader {
    const uchar* p;
    qint64 left;
    bool bad = false;

    quint64 Take(int bytes) {
        if (bytes < 0 || left < bytes) {
            bad = true;
            left = 0;
            return 0;
        }
        quint64 v = 0;
        for (int i = 0; i < bytes; ++i)
            v = (v << 8) | p[i];
        p += bytes;
        left -= bytes;
        return v;
    }
    void Skip(qint64 bytes) {
        if (bytes < 0 || left < bytes) {
            bad = true;
            left = 0;
            return;
        }
        p += bytes;
        left -= bytes;
    }
};

struct Box {
    quint32 type = 0;
    Reader body{nullptr, 0};
};

constexpr quint32 Fourcc(const char (&s)[5]) {
    return quint32(uchar(s[0])) << 24 | quint32(uchar(s[1])) << 16 | quint32(uchar(s[2])) << 8 |
           quint32(uchar(s[3]));
}

// The next child box of `r`; false at the end or on a malformed header.
bool NextBox(Reader& r, Box& box) {
    if (r.left < 8) return false;
    qint64 size = qint64(r.Take(4));
    box.type = quint32(r.Take(4));
    qint64 header = 8;
    if (size == 1) {
        size = qint64(r.Take(8));
        header = 16;
    } else if (size == 0) {
        size = r.left + header;
    }
    if (r.bad || size < header || size - header > r.left) return false;
    box.body = Reader{r.p, size - header};
    r.Skip(size - header);
    return true;
}

struct Location {
    int method = -1; // 0: file offset, 1: idat, 2: item
    quint64 offset = 0;
    quint64 length = 0;
};

bool IsGrid(Reader iinf, quint32 itemId) {
    const int version = int(iinf.Take(1));
    iinf.Skip(3);
    iinf.Skip(version == 0 ? 2 : 4);
    Box infe;
    while (!iinf.bad && NextBox(iinf, infe)) {
        if (infe.type != Fourcc("infe")) continue;
        Reader e = infe.body;
        const int v = int(e.Take(1));
        e.Skip(3);
        if (v < 2) continue;
        const quint32 id = quint32(e.Take(v == 2 ? 2 : 4));
        e.Skip(2);
        const quint32 type = quint32(e.Take(4));
        if (!e.bad && id == itemId) return type == Fourcc("grid");
    }
    return false;
}

Location Locate(Reader iloc, quint32 itemId) {
    const int version = int(iloc.Take(1));
    iloc.Skip(3);
    const int sizes = int(iloc.Take(1));
    const int offsetSize = sizes >> 4, lengthSize = sizes & 15;
    const int more = int(iloc.Take(1));
    const int baseSize = more >> 4, indexSize = version >= 1 ? more & 15 : 0;
    // Fields are 0, 4 or 8 bytes long; other lengths are read differently
    // by different readers, so such a table locates nothing.
    for (int n : {offsetSize, lengthSize, baseSize, indexSize})
        if (n != 0 && n != 4 && n != 8) return {};
    const quint64 count = iloc.Take(version < 2 ? 2 : 4);
    for (quint64 i = 0; i < count && !iloc.bad; ++i) {
        const quint32 id = quint32(iloc.Take(version < 2 ? 2 : 4));
        const int method = version >= 1 ? int(iloc.Take(2) & 15) : 0;
        iloc.Skip(2); // data reference
        const quint64 base = iloc.Take(baseSize);
        const quint64 extents = iloc.Take(2);
        Location first;
        for (quint64 x = 0; x < extents && !iloc.bad; ++x) {
            iloc.Skip(indexSize);
            const quint64 offset = iloc.Take(offsetSize);
            const quint64 length = iloc.Take(lengthSize);
            if (x == 0) first = Location{method, base + offset, length};
        }
        if (id == itemId && !iloc.bad) return first;
    }
    return {};
}

// The body of the file's top-level meta box, found by the boxes' headers
// alone; empty when there is none or it is larger than kMaxMetaBytes.
QByteArray MetaBox(QIODevice& device, qint64 start, qint64 size) {
    qint64 at = 0;
    while (at + 8 <= size) {
        if (!device.seek(start + at)) return {};
        uchar head[16];
        if (ReadFully(device, reinterpret_cast<char*>(head), 8) != 8) return {};
        Reader h{head, 8};
        qint64 boxSize = qint64(h.Take(4));
        const quint32 type = quint32(h.Take(4));
        qint64 header = 8;
        if (boxSize == 1) {
            if (ReadFully(device, reinterpret_cast<char*>(head + 8), 8) != 8) return {};
            Reader l{head + 8, 8};
            boxSize = qint64(l.Take(8));
            header = 16;
        } else if (boxSize == 0) {
            boxSize = size - at;
        }
        if (boxSize < header || boxSize > size - at) return {};
        if (type == Fourcc("meta")) {
            if (boxSize - header > kMaxMetaBytes) return {};
            QByteArray meta(qsizetype(boxSize - header), Qt::Uninitialized);
            if (ReadFully(device, meta.data(), meta.size()) != meta.size()) return {};
            return meta;
        }
        at += boxSize;
    }
    return {};
}

// A fraction of a clean aperture box.
struct Fraction {
    qint64 n = 0;
    qint64 d = 1;
    double Value() const { return double(n) / double(d); }
};

// libheif's rounding: half up.
qint64 Round(double v) {
    return qint64(std::floor(v + 0.5));
}

} // namespace

HeifGrid HeifGridCanvas(QIODevice& device, qint64 start, qint64 size, quint32 itemId) {
    const QByteArray meta = MetaBox(device, start, size);
    if (meta.isEmpty()) return {};

    Reader r{reinterpret_cast<const uchar*>(meta.constData()), meta.size()};
    r.Skip(4); // version and flags
    Box box;
    bool grid = false;
    Location where;
    Reader idat{nullptr, 0};
    while (!r.bad && NextBox(r, box)) {
        if (box.type == Fourcc("iinf")) grid = IsGrid(box.body, itemId);
        if (box.type == Fourcc("iloc")) where = Locate(box.body, itemId);
        if (box.type == Fourcc("idat")) idat = box.body;
    }
    if (!grid) return {};
    HeifGrid result;
    result.grid = true;
    if (where.length < 8) return result;

    // version, flags, rows - 1, columns - 1, then the width and height in
    // 16 or 32 bits.
    uchar data[12];
    if (where.method == 1) {
        if (where.offset > quint64(idat.left) || quint64(idat.left) - where.offset < 8)
            return result;
        const qint64 n = std::min<qint64>(12, idat.left - qint64(where.offset));
        std::copy_n(idat.p + where.offset, n, data);
        where.length = std::min<quint64>(where.length, quint64(n));
    } else if (where.method == 0) {
        if (where.offset >= quint64(size) || !device.seek(start + qint64(where.offset)))
            return result;
        const qint64 n = std::min<qint64>(12, qint64(where.length));
        if (ReadFully(device, reinterpret_cast<char*>(data), n) != n) return result;
        where.length = quint64(n);
    } else {
        return result;
    }
    Reader g{data, qint64(std::min<quint64>(where.length, 12))};
    g.Skip(1);
    const int bits = (g.Take(1) & 1) ? 4 : 2;
    g.Skip(2);
    const quint64 width = g.Take(bits);
    const quint64 height = g.Take(bits);
    if (g.bad) return result;
    result.canvas =
        QSize(int(std::min<quint64>(width, 1u << 30)), int(std::min<quint64>(height, 1u << 30)));
    return result;
}

std::optional<HeifLayout> HeifItemLayout(QIODevice& device, qint64 start, qint64 size,
                                         quint32 itemId) {
    const QByteArray meta = MetaBox(device, start, size);
    if (meta.isEmpty()) return {};
    Reader r{reinterpret_cast<const uchar*>(meta.constData()), meta.size()};
    r.Skip(4); // version and flags
    Box box;
    Reader iprp{nullptr, 0};
    while (!r.bad && NextBox(r, box))
        if (box.type == Fourcc("iprp")) iprp = box.body;
    if (!iprp.p) return {};
    // The property boxes, numbered from 1, and the item's associations.
    std::vector<Box> properties;
    std::vector<quint32> associated;
    while (!iprp.bad && NextBox(iprp, box)) {
        if (box.type == Fourcc("ipco")) {
            Reader ipco = box.body;
            Box property;
            while (!ipco.bad && NextBox(ipco, property))
                properties.push_back(property);
        } else if (box.type == Fourcc("ipma")) {
            Reader ipma = box.body;
            const int version = int(ipma.Take(1));
            const bool wide = ipma.Take(3) & 1;
            const quint64 entries = ipma.Take(4);
            for (quint64 e = 0; e < entries && !ipma.bad; ++e) {
                const quint32 id = quint32(ipma.Take(version < 1 ? 2 : 4));
                const int count = int(ipma.Take(1));
                for (int k = 0; k < count && !ipma.bad; ++k) {
                    const quint32 v = quint32(ipma.Take(wide ? 2 : 1));
                    if (id == itemId) associated.push_back(v & (wide ? 0x7FFFu : 0x7Fu));
                }
            }
        }
    }
    auto property = [&](quint32 index) -> const Box* {
        return index >= 1 && index <= properties.size() ? &properties[index - 1] : nullptr;
    };
    // The coded size first, wherever the item lists it.
    HeifLayout layout;
    for (quint32 index : associated) {
        const Box* p = property(index);
        if (!p || p->type != Fourcc("ispe")) continue;
        Reader ispe = p->body;
        ispe.Skip(4);
        const quint64 w = ispe.Take(4), h = ispe.Take(4);
        if (ispe.bad || w == 0 || h == 0 || w > (1u << 30) || h > (1u << 30)) return {};
        layout.coded = QSize(int(w), int(h));
        break;
    }
    if (layout.coded.isEmpty()) return {};
    QSize shown = layout.coded;
    for (quint32 index : associated) {
        const Box* p = property(index);
        if (!p) continue;
        if (p->type == Fourcc("irot")) {
            Reader irot = p->body;
            const int turns = int(irot.Take(1) & 3);
            if (irot.bad) return {};
            if (turns == 0) continue;
            layout.steps.push_back({HeifStep::Kind::Turn, turns, false, {}});
            if (turns % 2) shown = shown.transposed();
        } else if (p->type == Fourcc("imir")) {
            Reader imir = p->body;
            const bool axis = imir.Take(1) & 1;
            if (imir.bad) return {};
            layout.steps.push_back({HeifStep::Kind::Mirror, 0, !axis, {}});
        } else if (p->type == Fourcc("clap")) {
            Reader clap = p->body;
            Fraction f[4]; // width, height, horizontal and vertical offset
            for (int i = 0; i < 4; ++i) {
                const quint32 n = quint32(clap.Take(4)), d = quint32(clap.Take(4));
                // The width and height are unsigned, the offsets signed.
                f[i] = {i < 2 ? qint64(n) : qint64(qint32(n)), qint64(d)};
                if (d == 0) return {};
            }
            if (clap.bad || f[0].n <= 0 || f[1].n <= 0) return {};
            // The crop's edges, as libheif rounds and clamps them.
            const int w = shown.width(), h = shown.height();
            const qint64 left =
                qint64(std::floor(f[2].Value() + (w - 1) / 2.0 - (f[0].Value() - 1) / 2.0));
            const qint64 right = Round(f[0].Value() - 1 + double(left));
            const qint64 top = Round(f[3].Value() + (h - 1) / 2.0 - (f[1].Value() - 1) / 2.0);
            const qint64 bottom = Round(f[1].Value() - 1 + double(top));
            const qint64 l = std::max<qint64>(left, 0), t = std::max<qint64>(top, 0);
            const qint64 rr = std::min<qint64>(right, w - 1), b = std::min<qint64>(bottom, h - 1);
            if (l > rr || t > b) return {};
            const QRect kept(int(l), int(t), int(rr - l + 1), int(b - t + 1));
            layout.steps.push_back({HeifStep::Kind::Crop, 0, false, kept});
            shown = kept.size();
        }
    }
    layout.shown = shown;
    return layout;
}

} // namespace pixolt::decode
