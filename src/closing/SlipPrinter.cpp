#include "SlipPrinter.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTextLayout>
#include <QTextOption>

#include "Fonts.h"
#include "SlipPostScript.h"

namespace {

// Lines placed one below the other, breaking into pages when a page height is given.
class Placer {
public:
    Placer(QPaintDevice* device, const QFont& plain, const QFont& bold, double width,
           double pageHeight)
        : device_(device), plain_(plain), bold_(bold), width_(width), pageHeight_(pageHeight) {}

    double Width() const { return width_; }
    double Advance(const QString& text, bool bold) const {
        return QFontMetricsF(bold ? bold_ : plain_, device_).horizontalAdvance(text);
    }
    double LineHeight() const { return QFontMetricsF(bold_, device_).lineSpacing(); }

    // The text in lines no wider than `width`, broken between words where it can and
    // anywhere where it must; an empty text is one empty line.
    QStringList Wrap(const QString& text, bool bold, double width) const {
        QTextLayout layout(text, bold ? bold_ : plain_, device_);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        QStringList lines;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            QString part = text.mid(line.textStart(), line.textLength());
            while (part.endsWith(QLatin1Char(' '))) part.chop(1);
            lines.append(part);
        }
        layout.endLayout();
        if (lines.isEmpty()) lines.append(QString());
        return lines;
    }

    // Starts a new line; `parts` are (x, text) runs on it.
    void Line(const QList<std::pair<double, QString>>& parts, bool bold) {
        NextLine();
        const double baseline = y_ + QFontMetricsF(bold ? bold_ : plain_, device_).ascent();
        for (const auto& [x, text] : parts) {
            if (!text.isEmpty()) placed_.append({page_, x, baseline, text, bold, false, 0});
        }
        y_ += LineHeight();
    }
    void Rule() {
        NextLine();
        placed_.append({page_, 0, y_ + LineHeight() / 2, QString(), false, true, width_});
        y_ += LineHeight();
    }
    void Gap() { y_ += LineHeight() / 3; }

    // Text wrapped to the full width, left, centred or right.
    void Block(const QString& text, bool bold, Qt::Alignment align, double indent = 0) {
        for (const QString& line : Wrap(text, bold, width_ - indent)) {
            const double free = width_ - indent - Advance(line, bold);
            double x = indent;
            if (align & Qt::AlignHCenter) x += free / 2;
            if (align & Qt::AlignRight) x += free;
            Line({{x, line}}, bold);
        }
    }

    // A label at the left and its value at the right on one line when both fit; otherwise
    // the label's lines, then the value's right-aligned below them.
    void Pair(const QString& label, const QString& value, double indent = 0) {
        const double space = Advance(QStringLiteral("  "), false);
        const double labelWidth = Advance(label, false);
        const double valueWidth = Advance(value, false);
        if (indent + labelWidth + space + valueWidth <= width_) {
            Line({{indent, label}, {width_ - valueWidth, value}}, false);
            return;
        }
        Block(label, false, Qt::AlignLeft, indent);
        Block(value, false, Qt::AlignRight, indent);
    }

    void Table(const QList<QStringList>& rows) {
        if (rows.isEmpty()) return;
        const QStringList& header = rows.first();
        const double space = Advance(QStringLiteral("  "), false);
        QList<double> widths(header.size(), 0.0);
        for (const QStringList& row : rows) {
            for (int c = 0; c < header.size(); ++c) {
                widths[c] = std::max(widths[c], Advance(row.value(c), false));
            }
        }
        double total = space * (header.size() - 1);
        for (double w : widths) total += w;
        if (total <= width_) {
            // Columns: the first (a name) at the left, the figures right-aligned, the
            // slack shared out between the columns.
            const double slack = header.size() > 1 ? (width_ - total) / (header.size() - 1) : 0;
            for (int r = 0; r < rows.size(); ++r) {
                QList<std::pair<double, QString>> parts;
                double x = 0;
                for (int c = 0; c < header.size(); ++c) {
                    const QString& cell = rows[r].value(c);
                    const double right = x + widths[c];
                    parts.append({c == 0 ? x : right - Advance(cell, false), cell});
                    x = right + space + slack;
                }
                Line(parts, false);
                if (r == 0) Rule();
            }
            return;
        }
        // Too wide: each row as its first cell, then header/value pairs below it.
        const double indent = Advance(QStringLiteral("　"), false);
        for (int r = 1; r < rows.size(); ++r) {
            Block(header.value(0) + QLatin1Char(' ') + rows[r].value(0), true, Qt::AlignLeft);
            for (int c = 1; c < header.size(); ++c) Pair(header[c], rows[r].value(c), indent);
        }
    }

    QList<PlacedText> Placed() const { return placed_; }
    double Height() const { return pageHeight_ > 0 ? pageHeight_ : y_; }

private:
    void NextLine() {
        if (pageHeight_ > 0 && y_ + LineHeight() > pageHeight_ && y_ > 0) {
            ++page_;
            y_ = 0;
        }
    }

    QPaintDevice* device_;
    QFont plain_;
    QFont bold_;
    double width_;
    double pageHeight_;
    double y_ = 0;
    int page_ = 0;
    QList<PlacedText> placed_;
};

}  // namespace

SlipPrinter::SlipPrinter(SlipPaper paper) : paper_(paper) {}

QFont SlipPrinter::Font(bool bold) const {
    QFont font = SongTi(SizeOf(paper_).pointSize, bold);
    // Shaping gives a digit beside a letter ("9f86d081") an alternate glyph that the PDF's
    // text layer cannot name, so a reader copying the chain value out of the PDF would get
    // "f d"; the slip's scripts need no shaping.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

void SlipPrinter::SetPage(QPagedPaintDevice& printer, double heightMm) const {
    const SlipPaperSize size = SizeOf(paper_);
    const QPageSize page = IsRoll(paper_)
                               ? QPageSize(QSizeF(size.widthMm, heightMm), QPageSize::Millimeter,
                                           PaperName(paper_), QPageSize::ExactMatch)
                               : QPageSize(QPageSize::A4);
    const double m = size.marginMm;
    printer.setPageLayout(
        QPageLayout(page, QPageLayout::Portrait, QMarginsF(m, m, m, m), QPageLayout::Millimeter));
}

QList<PlacedText> SlipPrinter::Layout(const Slip& slip, QPagedPaintDevice& device,
                                      double* height) const {
    const QRectF area = device.pageLayout().paintRectPixels(device.logicalDpiY());
    Placer placer(&device, Font(false), Font(true), area.width(),
                  IsRoll(paper_) ? 0.0 : area.height());
    for (const SlipItem& item : slip.Items()) {
        switch (item.kind) {
            case SlipItemKind::Title:
                placer.Block(item.cells.value(0), true, Qt::AlignHCenter);
                placer.Gap();
                break;
            case SlipItemKind::Text:
                placer.Block(item.cells.value(0), false, Qt::AlignLeft);
                break;
            case SlipItemKind::Pair:
                placer.Pair(item.cells.value(0), item.cells.value(1));
                break;
            case SlipItemKind::Rule:
                placer.Rule();
                break;
            case SlipItemKind::Table:
                placer.Table(item.rows);
                break;
        }
    }
    if (height) *height = placer.Height();
    return placer.Placed();
}

QList<PlacedText> SlipPrinter::Paginate(const Slip& slip, QPagedPaintDevice& device) const {
    const SlipPaperSize size = SizeOf(paper_);
    SetPage(device, IsRoll(paper_) ? 1000.0 : size.heightMm);
    double height = 0;
    QList<PlacedText> placed = Layout(slip, device, &height);
    if (IsRoll(paper_)) {
        // The roll's page ends below the last line: the width stays, so the layout holds.
        const double mm = height / device.logicalDpiY() * 25.4;
        SetPage(device, std::max(mm + 2 * size.marginMm, size.widthMm));
    }
    return placed;
}

QByteArray SlipPrinter::PostScript(const Slip& slip, QSizeF* pageMm) const {
    // Laid out at ten dots a point, fine enough that hinting moves no line break.
    constexpr int kDpi = 720;
    QBuffer sink;
    QPdfWriter device(&sink);
    device.setResolution(kDpi);
    const QList<PlacedText> placed = Paginate(slip, device);
    *pageMm = device.pageLayout().fullRect(QPageLayout::Millimeter).size();
    return SlipPostScript::Write(placed, 72.0 / kDpi, *pageMm, SizeOf(paper_).marginMm, Font(false),
                                 Font(true));
}

bool SlipPrinter::Print(const Slip& slip, QPrinter& printer) const {
    if (printer.outputFormat() == QPrinter::NativeFormat &&
        SlipPostScript::ForQueue(printer.printerName())) {
        QSizeF pageMm;
        const QByteArray program = PostScript(slip, &pageMm);
        QString error;
        const bool sent =
            SlipPostScript::Send(printer.printerName(), printer.docName(), program, pageMm, &error);
        if (!sent) qWarning("%s", qPrintable(error));
        return sent;
    }
    QList<PlacedText> placed = Paginate(slip, printer);
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    int page = 0;
    for (const PlacedText& p : placed) {
        while (page < p.page) {
            if (!printer.newPage()) return false;
            ++page;
        }
        if (p.rule) {
            painter.setPen(QPen(Qt::black, printer.logicalDpiY() / 144.0));
            painter.drawLine(QPointF(p.x, p.baseline), QPointF(p.x + p.width, p.baseline));
            continue;
        }
        painter.setFont(Font(p.bold));
        painter.drawText(QPointF(p.x, p.baseline), p.text);
    }
    return painter.end();
}
