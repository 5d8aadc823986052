/*
 * Picks the onboarding's lengths and font sizes from a table keyed by screen height.
 */
#include "Flows/Onboarding/OnboardingSizes.h"

#include "Flows/Common/ScreenTable.h"

namespace vantro {

OnboardingSizes OnboardingSizes::current() {
    //                title  title  sub   label  width  height bottom
    const OnboardingSizes tall{90, 30, 20, 18, 272, 50, 70};
    // Values fill the struct's fields in declaration order, so reordering the fields would shift
    // every row. Height 667 gives a titleTop of 60 and a buttonBarBottom of 40.
    return screenValue<OnboardingSizes>({{568, {58, 26, 17, 16, 240, 44, 39}},
                                         {667, {60, 30, 20, 18, 272, 50, 40}},
                                         {736, {60, 30, 20, 18, 272, 50, 40}},
                                         {812, tall},
                                         {844, {100, 30, 20, 18, 272, 50, 70}},
                                         {896, {110, 34, 22, 18, 272, 50, 70}},
                                         {926, {110, 34, 22, 18, 272, 50, 70}}},
                                        tall);
}

}  // namespace vantro
