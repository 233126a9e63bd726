#pragma once
// What a PDF's pages say, read by poppler's pdftotext -bbox: each word with its box, and
// each page's size, so a test can see that every figure of a slip is printed whole and
// that no word runs past the paper's printable edge.

#include <QFile>
#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>

struct PdfWord {
    int page;
    double xMin, xMax;
    QString text;
};

struct PdfPages {
    QList<double> widths;  // points, one per page
    QList<PdfWord> words;
    // Every word joined without blanks: a wrapped text reads whole in it.
    QString Joined() const {
        QString all;
        for (const PdfWord& w : words) all += w.text;
        return all;
    }
    // Whether the joined words read `text`. The CJK fonts give a character and its radical
    // (一 and ⼀, 长 and ⻓) one glyph, and Qt's PDF text layer names the glyph by the lower
    // code point, the radical's: a radical there stands for the ideograph printed.
    bool Reads(const QString& text) const {
        QString pattern;
        // By code point: a character beyond the basic plane (an emoji) is two QChars.
        for (const char32_t c : text.toUcs4()) {
            const QString escaped = QRegularExpression::escape(QString::fromUcs4(&c, 1));
            pattern += c >= 0x4E00 && c <= 0x9FFF
                           ? QStringLiteral("[%1\\x{2E80}-\\x{2FDF}]").arg(escaped)
                           : escaped;
        }
        return QRegularExpression(pattern).match(Joined()).hasMatch();
    }
    bool HasWord(const QString& text) const {
        for (const PdfWord& w : words) {
            if (w.text == text) return true;
        }
        return false;
    }
};

inline bool HavePdfToText() { return !QStandardPaths::findExecutable("pdftotext").isEmpty(); }

inline QString Unescape(QString s) {
    s.replace(QLatin1String("&lt;"), QLatin1String("<"));
    s.replace(QLatin1String("&gt;"), QLatin1String(">"));
    s.replace(QLatin1String("&quot;"), QLatin1String("\""));
    s.replace(QLatin1String("&apos;"), QLatin1String("'"));
    s.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return s;
}

inline PdfPages ReadPdf(const QString& pdf) {
    PdfPages pages;
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return pages;
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression tag(
        QStringLiteral("<page width=\"([0-9.]+)\"|<word xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" "
                       "xMax=\"([0-9.]+)\" yMax=\"[0-9.]+\">([^<]*)</word>"));
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (!m.captured(1).isEmpty()) {
            pages.widths.append(m.captured(1).toDouble());
        } else {
            pages.words.append({static_cast<int>(pages.widths.size()) - 1, m.captured(2).toDouble(),
                                m.captured(3).toDouble(), Unescape(m.captured(4))});
        }
    }
    return pages;
}
