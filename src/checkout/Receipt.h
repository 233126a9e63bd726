#pragma once
// The itemised receipt of a checkout with goods or of a counter sale, made from its journal
// line: what the customer is handed is what the books hold, line for line. Printed or
// saved as PDF through the slip printer on any of its papers.

#include "Books.h"
#include "JournalLine.h"
#include "Slip.h"

Slip ReceiptOf(const JournalLine& line);
// The line an event made (for a receipt when only the event and its number are at hand).
JournalLine LineOf(const JournalEvent& event, qint64 seq, const QDateTime& when,
                   const QString& operatorName);
