/*
 * Each drawing call appends one record in call order, and the two lookups scan the records from
 * the end, so where drawings overlap or repeat, the latest one answers.
 */
#include "platform/gui/recording_canvas.h"

namespace apx::gui {

namespace {
bool covers(const Rect& rect, Point p)
{
    // The left and top edges count as inside, the right and bottom ones do not: a rect from 0 to
    // 10 covers x = 9 but not x = 10.
    return p.x >= rect.left && p.x < rect.right && p.y >= rect.top && p.y < rect.bottom;
}
} // namespace

void RecordingCanvas::fillRect(const Rect& rect, Rgb colour)
{
    ops_.push_back({DrawOp::Kind::Fill, rect, {}, {}, {}, colour});
}

void RecordingCanvas::line(Point from, Point to, Rgb colour)
{
    ops_.push_back({DrawOp::Kind::Line, {}, from, to, {}, colour});
}

void RecordingCanvas::text(Point topLeft, std::string_view utf8, Rgb colour)
{
    ops_.push_back({DrawOp::Kind::Text, {}, topLeft, {}, std::string(utf8), colour});
}

std::optional<DrawOp> RecordingCanvas::findText(std::string_view text) const
{
    for (auto op = ops_.rbegin(); op != ops_.rend(); ++op)
        if (op->kind == DrawOp::Kind::Text && op->text == text)
            return *op;
    return std::nullopt;
}

std::optional<Rgb> RecordingCanvas::fillAt(Point p) const
{
    for (auto op = ops_.rbegin(); op != ops_.rend(); ++op)
        if (op->kind == DrawOp::Kind::Fill && covers(op->rect, p))
            return op->colour;
    return std::nullopt;
}

} // namespace apx::gui
