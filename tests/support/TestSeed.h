#pragma once
// The seed and the number of rounds of a randomised test. Each test names its own fixed
// seed and rounds, so one commit gives one answer on every run; the seed is printed so a
// failure can be repeated. For long runs apart, QINVAR_TEST_SEED sets another seed and
// QINVAR_TEST_SCALE multiplies the rounds (README.md).

#include <QtGlobal>

namespace TestSeed {

inline quint32 Seed(quint32 fixed) {
    bool ok = false;
    const quint32 chosen = qEnvironmentVariable("QINVAR_TEST_SEED").toUInt(&ok);
    const quint32 seed = ok ? chosen : fixed;
    qInfo("random seed %u (QINVAR_TEST_SEED=%u repeats this run)", seed, seed);
    return seed;
}

inline int Rounds(int fixed) {
    bool ok = false;
    const int scale = qEnvironmentVariable("QINVAR_TEST_SCALE").toInt(&ok);
    const int rounds = ok && scale > 0 ? fixed * scale : fixed;
    qInfo("%d rounds (QINVAR_TEST_SCALE multiplies them)", rounds);
    return rounds;
}

}  // namespace TestSeed
