// A canvas that keeps what was drawn, for the headless window and for tests.
#pragma once
#include "platform/gui/window.h"

#include <optional>
#include <string>
#include <vector>

namespace apx::gui {

struct DrawOp {
    enum class Kind { Fill, Line, Text };
    Kind kind = Kind::Fill;
    Rect rect;       // Fill
    Point from, to;  // Line; `from` is a text's top-left
    std::string text;
    Rgb colour;
};

class RecordingCanvas : public Canvas {
public:
    void fillRect(const Rect& rect, Rgb colour) override;
    void line(Point from, Point to, Rgb colour) override;
    void text(Point topLeft, std::string_view utf8, Rgb colour) override;

    const std::vector<DrawOp>& ops() const { return ops_; }
    // The last text drawn with exactly this content.
    std::optional<DrawOp> findText(std::string_view text) const;
    // The colour of the last fill that covers the point.
    std::optional<Rgb> fillAt(Point p) const;

private:
    std::vector<DrawOp> ops_;
};

} // namespace apx::gui
