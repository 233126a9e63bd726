// The books' money and the payment at checkout on arbitrary input.
//
// Properties: nothing crashes; Money::Read finds the same number the checkout's float
// reader finds (within the fen it rounds to) and calls the same texts whole numbers; what
// Text() writes FromText() reads back unchanged, and FromText() accepts nothing else; a
// settled payment always adds up: what the methods cover, what is short and what was
// granted off make the amount due, and neither change nor shortfall is ever negative.

#include <cmath>
#include <cstdint>
#include <cstring>

#include "ChargeRule.h"
#include "FuzzSupport.h"
#include "Money.h"
#include "Payment.h"

namespace {

void CheckRead(const QString& text) {
    const Money::Reading reading = Money::Read(text);
    FUZZ_CHECK(reading.Whole == IsNumberText(text), "Money::Read and IsNumberText agree");
    FUZZ_CHECK(reading.Empty == text.isEmpty(), "empty means no text");
    if (!reading.InRange) {
        FUZZ_CHECK(reading.Fen == 0, "out of range reads as nothing");
        return;
    }
    FUZZ_CHECK(std::llabs(reading.Fen) <= Money::kMaxReadFen, "in range");
    const double exact = double(reading.Fen) / 100.0;
    const double asFloat = ReadNumber(text);
    // The float reader rounds to 24 bits, the books to the fen.
    const double tolerance = 0.005 + std::fabs(asFloat) * 1e-6 + 1e-9;
    FUZZ_CHECK(std::fabs(exact - asFloat) <= tolerance, "Money::Read reads the leading number");
    const Money money = Money::FromFen(reading.Fen);
    const std::optional<Money> back = Money::FromText(money.Text());
    FUZZ_CHECK(back && *back == money, "Text() reads back");
}

void CheckFromText(const QString& text) {
    const std::optional<Money> money = Money::FromText(text);
    if (!money) return;
    // Only the books' own forms: the canonical one or the one with two decimals.
    FUZZ_CHECK(text == money->Text() || text == money->FixedText() ||
                   text == money->Text() + (money->Text().contains(u'.') ? "0" : ".0"),
               "FromText accepts only the books' forms");
}

QString Field(const QByteArray& bytes, int index) {
    return QString::fromLatin1(bytes.split('|').value(index));
}

void CheckSettle(const QByteArray& bytes) {
    if (bytes.isEmpty()) return;
    const uint8_t flags = uint8_t(bytes[0]);
    const QByteArray rest = bytes.mid(1);
    PaymentInput input;
    input.DueText = Field(rest, 0);
    input.ReceivedText = Field(rest, 1);
    input.Method = AllMethods().value(flags % 7);
    if (flags & 0x08) input.SecondMethod = AllMethods().value((flags >> 4) % 7);
    input.SecondText = Field(rest, 2);
    input.RoundOffText = Field(rest, 3);
    input.DiscountText = Field(rest, 4);
    input.DiscountReason = Field(rest, 5);
    input.AccountName = Field(rest, 6);
    const auto settled = Settle(input);
    const Payment* payment = std::get_if<Payment>(&settled);
    if (!payment) return;
    FUZZ_CHECK(payment->Paid + payment->Short + payment->RoundOff + payment->Discount ==
                   payment->Due,
               "the figures add up to the amount due");
    FUZZ_CHECK(!payment->Short.IsNegative() && !payment->Change.IsNegative(),
               "no negative shortfall or change");
    FUZZ_CHECK(!payment->ToPay.IsNegative(), "reductions never exceed the due");
    FUZZ_CHECK(payment->CashGiven - payment->Change == payment->CountedBy(PayMethod::Cash),
               "only cash gives change");
    FUZZ_CHECK(payment->Parts.size() == (input.SecondMethod ? 2 : 1), "one part per method");
    for (const PaymentPart& part : payment->Parts)
        FUZZ_CHECK(!part.Counted.IsNegative() && part.Counted <= part.Given, "a part covers what it gives");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    CheckRead(QString::fromLatin1(bytes));
    CheckRead(QString::fromUtf8(bytes));
    CheckFromText(QString::fromLatin1(bytes));
    CheckSettle(bytes);
    return 0;
}
