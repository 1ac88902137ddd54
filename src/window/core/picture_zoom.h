// Zoom and pan of the picture preview. The picture is first shown fitted to the panel; a
// left click zooms in by 1.6 around the clicked point, a right click out, a drag pans. All
// lengths are in pixels: picture pixels for the offset, panel pixels for the panel.
#pragma once

#include <optional>
#include <string>

namespace kavo::window {

struct Rect {
  double x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Rect&) const = default;
};

struct Size {
  double width = 0, height = 0;
};

// What to draw: `source` of the picture stretched onto `target` of the panel.
struct DrawPlan {
  Rect source;
  Rect target;
};

inline constexpr double kZoomStep = 1.6;
inline constexpr double kMostZoom = 75;
inline constexpr double kLeastZoom = 0.005;
inline constexpr double kFewestShownPixels = 10;
inline constexpr char kZoomLimitText[] = "Come on...you've reached the zoom limit!";

class PictureZoom {
 public:
  // A new picture: shown fitted.
  void Reset();
  bool Fitted() const { return zoom_ <= 0; }
  // Panel pixels per picture pixel; negative while fitted (its magnitude the fit scale).
  double Zoom() const { return zoom_; }
  double OffsetX() const { return x_; }
  double OffsetY() const { return y_; }

  DrawPlan Plan(Size picture, Size panel);

  // A click at panel point (x, y): zoom in (left) or out around it. The message when the zoom
  // limit stops it.
  std::optional<std::string> Click(double x, double y, bool left, Size picture, Size panel);
  // A drag by (dx, dy) panel pixels moves the picture with the pointer.
  void Drag(double dx, double dy, Size picture, Size panel);

 private:
  void CentreSmall(Size picture, Size panel);

  double zoom_ = -1;
  double x_ = 0;
  double y_ = 0;
};

// The size a picture takes in a panel keeping its ratio, never larger than the picture.
Size FitInto(Size picture, Size panel);

}  // namespace kavo::window
