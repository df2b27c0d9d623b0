/*
 * Charges decoding work to one running total; the first charge that does not fit sets overBudget,
 * which refuses all later ones.
 */
#include "JBIG2Decoders.h"

#include "PdfLog.h"
#include "input_bounds.h"

bool JBIG2Decoders::Spend(std::int64_t pixels)
{
    if (overBudget) return false;
    if (pixels < 0) pixels = 0;
    // Subtracting from the bound keeps a huge count from overflowing the sum.
    if (pixels > bounds::kMaxJbig2Work - work) {
        overBudget = true;
        pdfLog("JBIG2: image needs too much work to decode; decoding stopped");
        return false;
    }
    work += pixels;
    return true;
}
