// The effects of the graphics state around one painting: its soft mask
// drawn into a device mask (the mask's group is run again for every
// painting made under it), and its blend mode as a device group.

#include "InterpreterState.h"

#include "QPDFParser.h"
#include "SplashQPainter.h"
#include "XObjects.h"

void begin_paint_effects(QPDFParser* loader, InterpreterState* s, rect bounds)
{
    SplashQPainter* device = loader ? loader->device() : nullptr;
    if (!device || !s)
        return;
    if (FormXObject* mask = s->gs().softMask) {
        GraphicsState& g = s->gs();
        const matrix m = g.softMaskMatrix;
        const rect maskBounds = rect_transform(matrix_multiply(mask->formMatrix, m), mask->bbox);
        const matrix saved = g.transformation;
        g.transformation = m;
        // The state's reference is held here while the mask runs, so that
        // paintings inside the mask are not masked again.
        g.softMask = nullptr;
        // The mask group is drawn with the transparency of the state reset:
        // the painting's own alphas and blend mode apply to the painting
        // through the mask, not to the mask's content.
        const float fillAlpha = g.fillPaint.alpha, strokeAlpha = g.strokePaint.alpha;
        const int blendMode = g.blendMode;
        g.fillPaint.alpha = 1.0f;
        g.strokePaint.alpha = 1.0f;
        g.blendMode = 0;
        device->beginMask(maskBounds, g.softMaskLuminosity, mask->groupSpace, g.softMaskBackdrop, g.softMaskAsRead, m);
        run_form_xobject(loader, s, nullptr, mask, matrix_identity);
        device->endMask();
        GraphicsState& after = s->gs();
        after.transformation = saved;
        after.softMask = mask;
        after.fillPaint.alpha = fillAlpha;
        after.strokePaint.alpha = strokeAlpha;
        after.blendMode = blendMode;
    }
    if (s->gs().blendMode != 0)
        device->beginGroup(bounds, 1, 0, s->gs().blendMode, 1.0f);
}

void end_paint_effects(QPDFParser* loader, InterpreterState* s)
{
    SplashQPainter* device = loader ? loader->device() : nullptr;
    if (!device || !s)
        return;
    if (s->gs().blendMode != 0)
        device->endGroup();
    if (s->gs().softMask)
        device->popClip();
}
