/*
 * Builds one sample shift slip and, beside it, the strings its printed copy must show. Each piece
 * added to the slip is also recorded as a figure or a text, so a check can go through both lists
 * without knowing the layout. A piece added to the slip alone would be printed but not looked for.
 */
#pragma once
// Slips as a close prints them, with the long names and wide figures that test a 58 mm roll.

#include <QStringList>

#include "Slip.h"

struct SampleSlip {
    Slip slip;
    QStringList figures;  // every figure, each printed as one word
    QStringList texts;    // every other text, maybe wrapped over lines
};

inline SampleSlip ShiftSlipSample() {
    SampleSlip s;
    s.slip.AddTitle(QStringLiteral("交班单 一号店夜班（含跨零点营业）"));
    // Written without the title's blank, because the PDF's words are joined without blanks before
    // a text is searched.
    s.texts << QStringLiteral("交班单一号店夜班（含跨零点营业）");
    // The sums agree: 200.00 + 12345.60 = 12545.60 expected, and 12540.60 counted leaves -5.00.
    const QList<std::pair<QString, QString>> pairs = {
        {QStringLiteral("营业日"), QStringLiteral("2026-12-24")},
        {QStringLiteral("流水号"), QStringLiteral("1041-1187")},
        {QStringLiteral("交班人"), QStringLiteral("收银员张三丰")},
        {QStringLiteral("备用金"), QStringLiteral("200.00")},
        {QStringLiteral("现金实收（收款减找零）"), QStringLiteral("12345.60")},
        {QStringLiteral("应有现金"), QStringLiteral("12545.60")},
        {QStringLiteral("实点现金"), QStringLiteral("12540.60")},
        {QStringLiteral("短款"), QStringLiteral("-5.00")},
        {QStringLiteral("末行校验值前八位"), QStringLiteral("9f86d081")},
        {QStringLiteral("一个非常非常长的项目名称用来检验五十八毫米小票纸上的换行是否正确"),
         QStringLiteral("987654321.09")},
    };
    for (const auto& [label, value] : pairs) {
        s.slip.AddPair(label, value);
        s.texts << label;
        s.figures << value;
    }
    s.slip.AddRule();
    const QStringList header = {QStringLiteral("支付方式"), QStringLiteral("应有"),
                                QStringLiteral("实点"), QStringLiteral("差额"),
                                QStringLiteral("笔数")};
    const QList<QStringList> rows = {
        {QStringLiteral("现金"), QStringLiteral("12545.60"), QStringLiteral("12540.60"),
         QStringLiteral("-5.00"), QStringLiteral("41")},
        {QStringLiteral("微信"), QStringLiteral("3088.20"), QStringLiteral("3088.20"),
         QStringLiteral("0.00"), QStringLiteral("17")},
        {QStringLiteral("团购券（美团）"), QStringLiteral("1560.00"), QStringLiteral("1560.00"),
         QStringLiteral("0.00"), QStringLiteral("12")},
    };
    s.slip.AddTable(header, rows);
    s.texts << header;
    for (const QStringList& row : rows) {
        // The first column is a name that may wrap; the other four must each stay one word.
        s.texts << row.first();
        s.figures << row.mid(1);
    }
    s.slip.AddText(QStringLiteral("结转桌台：3号桌 21:40 开台，已用 95 分钟"));
    s.texts << QStringLiteral("结转桌台：3号桌21:40开台，已用95分钟");
    return s;
}
