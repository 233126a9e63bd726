#pragma once
// The main window's resize rule as a pure function of sizes, so it can be checked without
// a window manager. Everything is in twips, single precision, halves kept.

#include <functional>

struct BoardSizes {
    float FrameWidth = 15735;   // Frame100
    float FrameHeight = 8055;
    float ButtonHeight = 615;   // Command1
    float StatusHeight = 375;   // StatusBar1
};

struct ResizeOutcome {
    float OuterWidth = 0;   // the window's outer size after the rule
    float OuterHeight = 0;
    float FrameLeft = 0;    // where Frame100 goes
    float FrameTop = 0;
};

class ResizeRule {
public:
    static constexpr float kMinOuterWidth = 16100;
    static constexpr float kMinOuterHeight = 9735;

    // Sizes the window can take: setting the outer width or height to a value gives the
    // returned value (whole pixels on a real screen; unchanged for a maximized window).
    using Achievable = std::function<float(float wanted, float current)>;

    // Runs the rule for a window of outer size width x height, including the nested
    // passes its own size changes raise; a size change that leaves the size as it was
    // raises none.
    static ResizeOutcome Apply(float width, float height, const BoardSizes& sizes,
                               const Achievable& achievable);
    // Sizes held in whole pixels of 15 twips.
    static float WholePixels(float wanted, float current);

private:
    static void pass(ResizeOutcome& state, const BoardSizes& sizes, const Achievable& achievable);
};
