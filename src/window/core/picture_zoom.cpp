/*
 * Works out which part of a picture is drawn where in the preview panel, and changes the zoom and
 * offset on clicks and drags. PictureZoom keeps a zoom that is negative while the picture is
 * fitted, and an offset: the picture point at the panel's top-left corner. Plan turns that state
 * into a source and target rectangle. Click first calls Plan to find the picture point under the
 * pointer, then steps the zoom and moves that point to the panel's middle. Drag shifts the offset,
 * and Reset returns to the fitted view.
 */
#include "window/core/picture_zoom.h"

#include <algorithm>

namespace kavo::window {

// The scale is the smallest of 1 and the two panel-to-picture ratios, so the picture is never
// enlarged. For example, a 2000x1000 picture in a 500x400 panel has ratios 0.25 and 0.4, so it is
// drawn 500x250. An empty picture gives an empty size, which also avoids dividing by zero.
Size FitInto(Size picture, Size panel) {
  if (picture.width <= 0 || picture.height <= 0) return {};
  const double scale =
      std::min({1.0, panel.width / picture.width, panel.height / picture.height});
  return {picture.width * scale, picture.height * scale};
}

void PictureZoom::Reset() {
  zoom_ = -1;
  x_ = 0;
  y_ = 0;
}

DrawPlan PictureZoom::Plan(Size picture, Size panel) {
  DrawPlan plan;
  if (picture.width <= 0 || picture.height <= 0) return plan;
  if (Fitted()) {
    const Size shown = FitInto(picture, panel);
    // The fit scale is kept, negated, so that Click can zoom from it. In the example above zoom_
    // becomes -0.25 and the target starts at (0, 75).
    zoom_ = -shown.width / picture.width;
    plan.source = {0, 0, picture.width, picture.height};
    plan.target = {(panel.width - shown.width) / 2, (panel.height - shown.height) / 2,
                   shown.width, shown.height};
    return plan;
  }
  // The part of the picture under the panel, cut to the picture's bounds.
  Rect source{x_, y_, panel.width / zoom_, panel.height / zoom_};
  // The offset can be negative after CentreSmall, or run past the picture's far edge, so the
  // source is clipped before it is used.
  const double left = std::max(source.x, 0.0);
  const double top = std::max(source.y, 0.0);
  const double right = std::min(source.x + source.width, picture.width);
  const double bottom = std::min(source.y + source.height, picture.height);
  // An all-zero plan means nothing is visible. Click checks for this through the target width.
  if (right <= left || bottom <= top) return plan;
  plan.source = {left, top, right - left, bottom - top};
  // The target is mapped back from the clipped edges. For example, with x_ = -50 and zoom 2, left
  // is 0 and the target starts 100 panel pixels in.
  plan.target = {(left - x_) * zoom_, (top - y_) * zoom_, (right - left) * zoom_,
                 (bottom - top) * zoom_};
  return plan;
}

// A picture narrower (or lower) than the panel at this zoom stays in the middle.
void PictureZoom::CentreSmall(Size picture, Size panel) {
  const double shownWidth = panel.width / zoom_;
  const double shownHeight = panel.height / zoom_;
  // Making the offset negative puts the picture in the middle. For example, a picture 100 wide
  // with 250 picture pixels shown gives x_ = -75.
  if (picture.width <= shownWidth) x_ = (picture.width - shownWidth) / 2;
  if (picture.height <= shownHeight) y_ = (picture.height - shownHeight) / 2;
}

std::optional<std::string> PictureZoom::Click(double x, double y, bool left, Size picture,
                                              Size panel) {
  const DrawPlan before = Plan(picture, panel);
  // With nothing drawn there is no picture point under the pointer, so nothing changes.
  if (before.target.width <= 0) return std::nullopt;
  // The picture point under the pointer.
  const double scale = before.target.width / before.source.width;
  const double pointX = before.source.x + (x - before.target.x) / scale;
  const double pointY = before.source.y + (y - before.target.y) / scale;
  // While fitted, the stored zoom is the negated fit scale, so zooming continues from its
  // magnitude. For example, a left click on a 0.25 fit gives 0.4.
  double zoom = zoom_ < 0 ? -zoom_ : zoom_;
  if (left && zoom < kMostZoom) zoom *= kZoomStep;
  if (!left && zoom > kLeastZoom) zoom /= kZoomStep;
  // The stepped zoom is rejected if fewer than 10 picture pixels would fill the panel. zoom_ then
  // keeps its old value and the message is returned. For example, a 500-pixel panel at zoom 80
  // would show only 6.25 pixels.
  if (panel.width / zoom < kFewestShownPixels || panel.height / zoom < kFewestShownPixels) {
    return std::string(kZoomLimitText);
  }
  zoom_ = zoom;
  // The clicked point becomes the middle of the panel.
  x_ = pointX - panel.width / 2 / zoom_;
  y_ = pointY - panel.height / 2 / zoom_;
  CentreSmall(picture, panel);
  return std::nullopt;
}

void PictureZoom::Drag(double dx, double dy, Size picture, Size panel) {
  if (Fitted()) return;
  // Dividing by the zoom turns panel pixels into picture pixels. A 40-pixel drag to the right at
  // zoom 2 lowers x_ by 20, so the picture follows the pointer.
  x_ -= dx / zoom_;
  y_ -= dy / zoom_;
  CentreSmall(picture, panel);
}

}  // namespace kavo::window
