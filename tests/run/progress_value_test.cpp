/*
 * Tests ProgressValue, which holds a minimum, a maximum and a position and builds a percent text
 * from them. Each case runs a sequence of setter calls on a fresh object and then compares all
 * four results. The cases pin down the start values 0, 1 and 0, clamping of the position to the
 * maximum, what happens to the position and minimum when the maximum changes, how an empty range
 * is handled and the cap on the percent.
 */
#include "run/progress_value.h"

#include "tests/common/case_name.h"

#include <gtest/gtest.h>

#include <ostream>

#include <functional>

namespace akt {
namespace {

using test::CaseName;
using test::NamedCase;

// steps runs against a fresh ProgressValue; the other four fields are the values expected
// afterwards.
struct ProgressCase : NamedCase {
    std::function<void(ProgressValue&)> steps;
    double minimum;
    double maximum;
    double position;
    QString text;
};

class ProgressValueTest : public testing::TestWithParam<ProgressCase> {};

TEST_P(ProgressValueTest, FollowsTheBarsRules) {
    ProgressValue progress;
    GetParam().steps(progress);
    EXPECT_DOUBLE_EQ(progress.minimum(), GetParam().minimum);
    EXPECT_DOUBLE_EQ(progress.maximum(), GetParam().maximum);
    EXPECT_DOUBLE_EQ(progress.position(), GetParam().position);
    // The text is compared exactly, so the space before the percent sign is part of the format.
    EXPECT_EQ(progress.text(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgressValueTest,
                         testing::Values(ProgressCase{"initial", [](ProgressValue&) {}, 0, 1, 0, "0 %"},
                                         ProgressCase{"positionClampedToMaximum",
                                                      [](ProgressValue& p) {
                                                          // The position is clamped: 300 becomes 250, which
                                                          // gives 100 %.
                                                          p.setMaximum(250);
                                                          p.setPosition(300);
                                                      },
                                                      0, 250, 250, "100 %"},
                                         ProgressCase{"rounded",
                                                      [](ProgressValue& p) {
                                                          // 2 of 3 is 66.67 percent, which rounds to "67 %".
                                                          p.setMaximum(3);
                                                          p.setPosition(2);
                                                      },
                                                      0, 3, 2, "67 %"},
                                         ProgressCase{"maximumLoweredBelowPosition",
                                                      [](ProgressValue& p) {
                                                          // Lowering the maximum to 150 pulls the position of
                                                          // 400 down to 150.
                                                          p.setMaximum(1000);
                                                          p.setPosition(400);
                                                          p.setMaximum(150);
                                                      },
                                                      0, 150, 150, "100 %"},
                                         ProgressCase{"nextStepStartsFromLoweredMaximum",
                                                      [](ProgressValue& p) {
                                                          // Raising the maximum back to 1000 leaves the
                                                          // position at 150, so adding 100 gives 250, which is
                                                          // 25 %.
                                                          p.setMaximum(1000);
                                                          p.setPosition(400);
                                                          p.setMaximum(150);
                                                          p.setMaximum(1000);
                                                          p.setPosition(p.position() + 100);
                                                      },
                                                      0, 1000, 250, "25 %"},
                                         ProgressCase{"maximumBelowMinimumLowersIt",
                                                      [](ProgressValue& p) {
                                                          // A maximum of -1 below the minimum of 0 lowers the
                                                          // minimum to -1, and raising the maximum to 10 keeps
                                                          // it there; the position 0 then gives (0 + 1) / (10
                                                          // + 1), about 9.09 percent, shown as "9 %".
                                                          p.setMaximum(-1);
                                                          p.setMaximum(10);
                                                      },
                                                      -1, 10, 0, "9 %"},
                                         ProgressCase{"maximumEqualToMinimumDividesByOne",
                                                      [](ProgressValue& p) {
                                                          // With minimum and maximum both 0 the range is taken
                                                          // as 1, so position 0 gives 0 / 1 = 0 %.
                                                          p.setMaximum(0);
                                                          p.setPosition(0);
                                                      },
                                                      0, 0, 0, "0 %"},
                                         ProgressCase{"emptyRangeDoesNotClamp",
                                                      [](ProgressValue& p) {
                                                          // With an empty range the position is not clamped:
                                                          // 0.5 stays and gives 0.5 / 1 = 50 %.
                                                          p.setMaximum(0);
                                                          p.setPosition(0.5);
                                                      },
                                                      0, 0, 0.5, "50 %"},
                                         ProgressCase{"percentCappedAtHundred",
                                                      [](ProgressValue& p) {
                                                          // Position 7 over a range of 1 would be 700 percent,
                                                          // but the text is capped at "100 %".
                                                          p.setMaximum(0);
                                                          p.setPosition(7);
                                                      },
                                                      0, 0, 7, "100 %"}),
                         CaseName{});

} // namespace
} // namespace akt
