/*
 * Builds fixed vector outlines for four attachment icons and picks one by name. Each builder
 * returns a new path by value and shares no state with the others, so attachmentIconPath is a
 * plain chain of comparisons that ends in the paper clip. The coordinates are final page units;
 * nothing here scales or flips them.
 */
#include "AttachmentIcons.h"

QPainterPath graphPinIconPath()
{
    QPainterPath p;
    p.moveTo(0.233844, 2.66238);
    p.lineTo(4.21588, 2.66388);
    p.lineTo(4.71365, 18.0023);
    p.lineTo(0.233844, 18.0023);
    p.lineTo(0.233844, 2.66238);
    // Each bar returns to its own first point before the next moveTo, so the closing call at the
    // end adds nothing to the earlier bars. All four stand on y 18.0023.
    p.moveTo(4.71365, 8.63531);
    p.lineTo(8.69569, 8.63531);
    p.lineTo(8.69569, 18.0023);
    p.lineTo(4.71365, 18.0023);
    p.lineTo(4.71365, 8.63531);
    p.moveTo(9.19345, 0.671869);
    p.lineTo(13.1755, 0.671869);
    p.lineTo(13.1755, 18.0023);
    p.lineTo(9.19345, 18.0023);
    p.lineTo(9.19345, 0.671869);
    p.moveTo(13.6733, 6.6443);
    p.lineTo(17.6553, 6.6443);
    p.lineTo(17.6553, 18.0023);
    p.lineTo(13.6733, 18.0023);
    p.lineTo(13.6733, 6.6443);
    p.closeSubpath();
    return p;
}

QPainterPath tagIconPath()
{
    QPainterPath p;
    p.moveTo(6.52365, 0.374876);
    p.lineTo(0.550607, 8.34286);
    p.lineTo(4.53263, 16.3109);
    p.lineTo(16.4787, 16.3109);
    p.lineTo(16.4787, 0.374876);
    p.lineTo(6.52365, 0.374876);
    // The three text lines run out and back over the same points. They enclose no area, so they
    // show when the path is stroked and add nothing to a fill.
    p.moveTo(6.52365, 4.35891);
    p.lineTo(14.4876, 4.35891);
    p.lineTo(6.52365, 4.35891);
    p.moveTo(6.52365, 8.34286);
    p.lineTo(14.4876, 8.34286);
    p.lineTo(6.52365, 8.34286);
    p.moveTo(6.52365, 12.3269);
    p.lineTo(14.4876, 12.3269);
    p.closeSubpath();
    return p;
}

QPainterPath pushPinIconPath()
{
    QPainterPath p;
    p.moveTo(2.52921, 0.825886);
    p.lineTo(5.51573, 3.4155);
    p.lineTo(5.51573, 8.79388);
    p.cubicTo(5.51573, 7.99744, 9.49774, 7.99744, 9.49774, 8.79388);
    p.lineTo(9.49774, 3.4155);
    p.lineTo(12.4843, 0.825886);
    p.lineTo(2.52921, 0.825886);
    p.lineTo(5.51573, 3.4155);
    p.lineTo(9.49774, 3.4155);
    p.lineTo(2.52921, 0.825886);
    p.moveTo(5.51573, 8.79388);
    p.cubicTo(3.52472, 8.79388, 0.538185, 10.5867, 0.538185, 11.7819);
    p.lineTo(14.4753, 11.7819);
    p.cubicTo(14.4753, 10.5867, 11.4888, 8.79388, 9.49774, 8.79388);
    p.cubicTo(9.49774, 7.99744, 5.51573, 7.99744, 5.51573, 8.79388);
    // The needle has no width either. It hangs from the middle of the base, which spans x 0.538 to
    // 14.475.
    p.moveTo(7.50676, 11.7819);
    p.lineTo(7.50676, 16.7619);
    p.closeSubpath();
    return p;
}

QPainterPath paperclipIconPath()
{
    QPainterPath p;
    p.moveTo(0.43333, 4.65002);
    p.lineTo(0.43333, 14.65);
    p.cubicTo(0.43333, 21.3, 19.4333, 21.3, 19.4333, 14.65);
    p.lineTo(19.4333, 6.25002);
    p.cubicTo(19.4333, 5.58333, 17.0333, 5.58333, 17.0333, 6.25002);
    p.lineTo(17.0333, 15.65);
    p.cubicTo(17.0333, 19.2, 2.83333, 19.2, 2.83333, 15.65);
    p.lineTo(2.83333, 3.65002);
    p.cubicTo(2.83333, 0.866724, 13.9667, 0.866724, 13.9667, 3.65002);
    p.lineTo(13.9667, 14.65);
    p.cubicTo(13.9667, 16.6667, 5.9, 16.6667, 5.9, 14.65);
    p.lineTo(5.9, 6.25002);
    p.cubicTo(5.9, 5.41003, 3.5, 5.41003, 3.5, 6.25002);
    p.lineTo(3.5, 13.65);
    p.cubicTo(3.5, 18.1534, 16.3667, 18.1534, 16.3667, 13.65);
    p.lineTo(16.3667, 4.65002);
    // The control points lie above the box, but the curve itself peaks near y 0.47 and ends on the
    // starting point, leaving one closed contour.
    p.cubicTo(16.3667, -0.926666, 0.43333, -0.926666, 0.43333, 4.65002);
    p.closeSubpath();
    return p;
}

QPainterPath attachmentIconPath(const QString& iconName)
{
    // The comparison is exact and case-sensitive: "pushpin" or an empty name gets the paper clip.
    if (iconName == QLatin1String("Tag"))
        return tagIconPath();
    if (iconName == QLatin1String("PushPin"))
        return pushPinIconPath();
    if (iconName == QLatin1String("GraphPin"))
        return graphPinIconPath();
    return paperclipIconPath();
}
