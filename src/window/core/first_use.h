// The greeting of the first start and the quick intro it offers.
#pragma once

#include "storage/ezio.h"
#include "storage/prompter.h"

namespace kavo::window {

// Offers the intro once per settings store: OK runs it, Cancel skips it; either way the
// greeting is not shown again.
void AskFirstUse(EzIO& settings, Prompter& prompter);

// The intro: one message per area of the window, in the order the eye meets them. Cancel on
// any of them ends the intro.
void RunQuickIntro(Prompter& prompter);

}  // namespace kavo::window
