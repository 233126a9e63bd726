// The rule's own size changes re-enter it at once with the new size; the outer pass then
// goes on and its own assignment (left 120, top 720) is the one that stays.

#include "ResizeRule.h"

#include <cmath>

namespace {
constexpr float kMinimumLeft = 120;
constexpr float kMinimumTop = 720;
constexpr float kFrameRaise = 240;
}  // namespace

ResizeOutcome ResizeRule::Apply(float width, float height, const BoardSizes& sizes,
                                const Achievable& achievable) {
    ResizeOutcome state;
    state.OuterWidth = width;
    state.OuterHeight = height;
    pass(state, sizes, achievable);
    return state;
}

float ResizeRule::WholePixels(float wanted, float) {
    return std::floor(wanted / 15.0f + 0.5f) * 15.0f;
}

void ResizeRule::pass(ResizeOutcome& state, const BoardSizes& sizes, const Achievable& achievable) {
    if (state.OuterWidth >= kMinOuterWidth) {
        state.FrameLeft = (state.OuterWidth - sizes.FrameWidth) / 2;
    } else {
        const float got = achievable(kMinOuterWidth, state.OuterWidth);
        if (got != state.OuterWidth) {
            state.OuterWidth = got;
            pass(state, sizes, achievable);
        }
        state.FrameLeft = kMinimumLeft;
    }
    if (state.OuterHeight >= kMinOuterHeight) {
        state.FrameTop = (state.OuterHeight - sizes.ButtonHeight - sizes.StatusHeight -
                          sizes.FrameHeight) / 2 + sizes.ButtonHeight - kFrameRaise;
    } else {
        const float got = achievable(kMinOuterHeight, state.OuterHeight);
        if (got != state.OuterHeight) {
            state.OuterHeight = got;
            pass(state, sizes, achievable);
        }
        state.FrameTop = kMinimumTop;
    }
}
