/*
 * Writes a placed slip as a PostScript program and sends it to a CUPS queue. Write goes over the
 * texts twice: first to collect the characters of the plain and the bold face, then, after the
 * fonts made from them, to draw each page. The fonts hold glyph outlines as drawing procedures, so
 * the program carries its own shapes and needs no font at the printer. ForQueue tells whether a
 * queue's device is of the cups-pdf kind, and Send hands the finished bytes over through a
 * temporary file.
 */
#include "SlipPostScript.h"

#include <cups/cups.h>

#include <QGlyphRun>
#include <QHash>
#include <QPainterPath>
#include <QRawFont>
#include <QTemporaryFile>
#include <QTextLayout>
#include <QtMath>

namespace {

constexpr double kUnitsPerEm = 1000;
constexpr int kCodesPerFont = 255;  // code 0 stays .notdef
const QString kPostScriptDevice = QStringLiteral("cups-pdf:");

double Points(double mm) { return mm * 72.0 / 25.4; }

QByteArray Num(double v) { return QByteArray::number(qRound(v * 100) / 100.0, 'f', 2); }

// The name only has to be unique and the same in Encoding and CharProcs: U+4E2D becomes uni4E2D
// and U+1F600 becomes u1F600.
QByteArray GlyphName(char32_t c) {
    if (c == U' ') return "space";
    const QByteArray hex = QByteArray::number(uint(c), 16).toUpper();
    return c <= 0xFFFF ? "uni" + hex.rightJustified(4, '0') : "u" + hex.rightJustified(5, '0');
}

// One face of the slip (plain or bold): the characters it shows, each with its place in
// one of the Type 3 fonts made for it (255 characters a font).
struct Face {
    QByteArray Prefix;
    QFont Font;
    QRawFont Raw;
    bool Embolden = false;  // the family has no bold: drawn bold by stroking the outline
    QList<char32_t> Chars;
    QHash<char32_t, int> Index;

    // Places are given in order of first use and decide font and code, so a character must be
    // added before Fonts or Show is called.
    void Add(char32_t c) {
        if (Index.contains(c)) return;
        Index.insert(c, int(Chars.size()));
        Chars.append(c);
    }
    QByteArray FontName(int chunk) const { return Prefix + QByteArray::number(chunk); }
    // Place 254 is code 255 of font 0, and place 255 is code 1 of font 1. A character that was not
    // added would read as place 0.
    int Chunk(char32_t c) const { return Index.value(c) / kCodesPerFont; }
    int Code(char32_t c) const { return Index.value(c) % kCodesPerFont + 1; }

    // The glyph's procedure: its width, then its outline filled (and stroked for bold),
    // from the font Qt draws the character with (a fallback for what the slip's font
    // lacks, an emoji in a name).
    QByteArray Procedure(char32_t c) const {
        const QString text = QString::fromUcs4(&c, 1);
        QRawFont raw = Raw;
        quint32 glyph = Raw.glyphIndexesForString(text).value(0);
        if (glyph == 0) {
            // Glyph 0 means the face lacks the character. Laying out one line makes Qt choose a
            // fallback font, and the first run with a real glyph is used.
            QTextLayout layout(text, Font);
            layout.beginLayout();
            layout.createLine();
            layout.endLayout();
            for (const QGlyphRun& run : layout.glyphRuns()) {
                if (run.glyphIndexes().isEmpty() || run.glyphIndexes().first() == 0) continue;
                raw = run.rawFont();
                // The fallback comes at the layout font's size and has to be scaled to the same
                // 1000 units, or its outline would be tiny beside the others.
                raw.setPixelSize(kUnitsPerEm);
                glyph = run.glyphIndexes().first();
                break;
            }
        }
        const QList<QPointF> advances = raw.advancesForGlyphIndexes({glyph});
        const double advance = advances.isEmpty() ? kUnitsPerEm / 2 : advances.first().x();
        QByteArray out = "{" + Num(advance) + " 0 setcharwidth";
        if (glyph != 0) {
            const QPainterPath path = raw.pathForGlyph(glyph);
            for (int i = 0; i < path.elementCount(); ++i) {
                const QPainterPath::Element e = path.elementAt(i);
                if (e.isMoveTo()) {
                    if (i > 0) out += " closepath";
                    // Qt's y axis points down and PostScript's up, hence the minus on each y.
                    out += " " + Num(e.x) + " " + Num(-e.y) + " moveto";
                } else if (e.isLineTo()) {
                    out += " " + Num(e.x) + " " + Num(-e.y) + " lineto";
                } else if (e.isCurveTo() && i + 2 < path.elementCount()) {
                    const QPainterPath::Element b = path.elementAt(i + 1);
                    const QPainterPath::Element d = path.elementAt(i + 2);
                    out += " " + Num(e.x) + " " + Num(-e.y) + " " + Num(b.x) + " " + Num(-b.y) +
                           " " + Num(d.x) + " " + Num(-d.y) + " curveto";
                    // A curve takes three path elements, two control points and the end point, so
                    // the two already used are skipped.
                    i += 2;
                }
            }
            if (path.elementCount() > 0) out += " closepath";
            // fill uses up the path, so gsave and grestore keep it for the stroke. A line of 30
            // units is 0.3 points wide at a size of 10.
            out += Embolden ? " gsave fill grestore 30 setlinewidth stroke" : " fill";
        }
        return out + "}";
    }

    QByteArray Fonts() const {
        QByteArray out;
        // 300 characters make two fonts, of 255 and 45; a face with none makes no font.
        for (int chunk = 0; chunk * kCodesPerFont < Chars.size(); ++chunk) {
            const QList<char32_t> part = Chars.mid(chunk * kCodesPerFont, kCodesPerFont);
            out += "/" + FontName(chunk) + " <<\n/FontType 3 /FontMatrix [0.001 0 0 0.001 0 0]\n";
            out += "/FontBBox [-100 -300 1100 1000]\n/Encoding [/.notdef";
            for (int i = 0; i < 255; ++i)
                out += i < part.size() ? " /" + GlyphName(part[i]) : QByteArray(" /.notdef");
            out += "]\n/CharProcs <<\n/.notdef {500 0 setcharwidth}\n";
            for (char32_t c : part) out += "/" + GlyphName(c) + " " + Procedure(c) + "\n";
            // BuildGlyph draws .notdef for an unknown name; BuildChar turns the code into a name
            // through Encoding and passes it on.
            out +=
                ">>\n/BuildGlyph {exch /CharProcs get exch 2 copy known not {pop /.notdef} if "
                "get exec} bind\n/BuildChar {1 index /Encoding get exch get 1 index "
                "/BuildGlyph get exec} bind\n>> definefont pop\n";
        }
        return out;
    }
};

Face FaceOf(const QFont& font, const QByteArray& prefix) {
    Face face;
    face.Prefix = prefix;
    face.Font = font;
    face.Raw = QRawFont::fromFont(font);
    face.Raw.setPixelSize(kUnitsPerEm);
    face.Embolden = font.bold() && face.Raw.weight() < QFont::DemiBold;
    return face;
}

// The characters of one placed text, split where the font changes.
QByteArray Show(const Face& face, const QString& text, double size) {
    QByteArray out;
    int font = -1;
    QByteArray run;
    // A run has to be shown before the font changes, or it would be drawn with the next one's
    // glyphs.
    auto flush = [&] {
        if (!run.isEmpty()) out += "(" + run + ") show\n";
        run.clear();
    };
    for (char32_t c : text.toUcs4()) {
        if (face.Chunk(c) != font) {
            flush();
            font = face.Chunk(c);
            out += "/" + face.FontName(font) + " findfont " + Num(size) + " scalefont setfont\n";
        }
        // Each code is written as three octal digits, 40 as \050, so brackets and backslashes need
        // no escaping.
        run += "\\" + QByteArray::number(face.Code(c), 8).rightJustified(3, '0');
    }
    flush();
    return out;
}

}  // namespace

QByteArray SlipPostScript::Write(const QList<PlacedText>& placed, double points,
                                 const QSizeF& pageMm, double marginMm, const QFont& plain,
                                 const QFont& bold) {
    Face faces[2] = {FaceOf(plain, "QinvarSlipR"), FaceOf(bold, "QinvarSlipB")};
    int pages = 1;
    for (const PlacedText& p : placed) {
        pages = std::max(pages, p.page + 1);
        for (char32_t c : p.text.toUcs4()) faces[p.bold ? 1 : 0].Add(c);
    }
    const double w = Points(pageMm.width()), h = Points(pageMm.height());
    const double left = Points(marginMm), top = h - Points(marginMm);
    QByteArray out = "%!PS-Adobe-3.0\n%%Creator: Qinvar\n%%Pages: " + QByteArray::number(pages) +
                     "\n%%BoundingBox: 0 0 " + QByteArray::number(qCeil(w)) + " " +
                     QByteArray::number(qCeil(h)) + "\n%%DocumentMedia: Slip " + Num(w) + " " +
                     Num(h) + " 0 () ()\n%%EndComments\n%%BeginProlog\n";
    out += faces[0].Fonts() + faces[1].Fonts();
    out += "%%EndProlog\n";
    int page = -1;
    for (const PlacedText& p : placed) {
        // Items must come in page order, since the page only moves forward. A page without items
        // that is passed over here is still put out, blank.
        while (page < p.page) {
            if (page >= 0) out += "showpage\n";
            ++page;
            out += "%%Page: " + QByteArray::number(page + 1) + " " + QByteArray::number(page + 1) +
                   "\n<< /PageSize [" + Num(w) + " " + Num(h) + "] >> setpagedevice\n";
        }
        // Positions are multiples of points, counted down from the top margin, while PostScript
        // counts up from the bottom: at 8 points, baseline 3 lies 24 below top.
        const double x = left + p.x * points, y = top - p.baseline * points;
        if (p.rule) {
            out += "0.5 setlinewidth " + Num(x) + " " + Num(y) + " moveto " +
                   Num(p.width * points) + " 0 rlineto stroke\n";
            continue;
        }
        const QFont& font = p.bold ? bold : plain;
        out += Num(x) + " " + Num(y) + " moveto\n";
        out += Show(faces[p.bold ? 1 : 0], p.text, font.pointSizeF());
    }
    if (page < 0) out += "%%Page: 1 1\n";
    // The loop ends a page only on reaching the next, so the last one is ended here.
    out += "showpage\n%%Trailer\n%%EOF\n";
    return out;
}

bool SlipPostScript::ForQueue(const QString& printer) {
    if (printer.isEmpty()) return false;
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, printer.toUtf8().constData(), nullptr);
    if (!dest) return false;
    // uri points into dest, so it is compared before dest is freed.
    const char* uri = cupsGetOption("device-uri", dest->num_options, dest->options);
    const bool postScript = uri && QString::fromUtf8(uri).startsWith(kPostScriptDevice);
    cupsFreeDests(1, dest);
    return postScript;
}

bool SlipPostScript::Send(const QString& printer, const QString& title, const QByteArray& program,
                          const QSizeF& pageMm, QString* error) {
    QTemporaryFile file;
    // cupsPrintFile opens the file by name, so bytes still in the buffer have to be flushed first.
    // The file is removed when this function returns.
    if (!file.open() || file.write(program) != program.size() || !file.flush()) {
        *error = QStringLiteral("单据的临时文件写不进去：%1").arg(file.errorString());
        return false;
    }
    cups_option_t* options = nullptr;
    int count = 0;
    const QByteArray size = QStringLiteral("Custom.%1x%2mm")
                                .arg(qRound(pageMm.width()))
                                .arg(qRound(pageMm.height()))
                                .toUtf8();
    count = cupsAddOption("PageSize", size.constData(), count, &options);
    const int job =
        cupsPrintFile(printer.toUtf8().constData(), file.fileName().toLocal8Bit().constData(),
                      title.toUtf8().constData(), count, options);
    cupsFreeOptions(count, options);
    // CUPS reports a failure as job number 0; the options are already freed on both paths.
    if (job == 0) {
        *error = QStringLiteral("打印机 %1 没有收下单据：%2")
                     .arg(printer, QString::fromUtf8(cupsLastErrorString()));
        return false;
    }
    return true;
}
