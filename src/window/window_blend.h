#pragma once

// Showing the window fades it in; hiding it does not fade.

class QWidget;

namespace kavo::window {

inline constexpr int kBlendMs = 200;

// Shows `window` and fades it in over kBlendMs where the platform draws window opacity.
void ShowBlending(QWidget& window);
// The same, fading only with `fade`; a window already shown just stays.
void ShowBlending(QWidget& window, bool fade);
// False on platforms without window opacity (offscreen, minimal).
bool BlendSupported();

}  // namespace kavo::window
