#pragma once
// The sixteen PDF blend modes, numbered as the graphics-state loader names
// them. 0..11 are separable (each colour component alone); 12..15 work on
// RGB as a whole.

enum BlendMode {
    BLEND_NORMAL = 0,
    BLEND_MULTIPLY = 1,
    BLEND_SCREEN = 2,
    BLEND_OVERLAY = 3,
    BLEND_DARKEN = 4,
    BLEND_LIGHTEN = 5,
    BLEND_COLOR_DODGE = 6,
    BLEND_COLOR_BURN = 7,
    BLEND_HARD_LIGHT = 8,
    BLEND_SOFT_LIGHT = 9,
    BLEND_DIFFERENCE = 10,
    BLEND_EXCLUSION = 11,
    BLEND_HUE = 12,
    BLEND_SATURATION = 13,
    BLEND_COLOR = 14,
    BLEND_LUMINOSITY = 15,
};
