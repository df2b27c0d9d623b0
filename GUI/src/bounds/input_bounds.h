#pragma once
// Every limit the program applies to sizes, counts and depths that come from
// a file (PDF, XPS, zip, image, font). Code that takes such a number checks it
// here before allocating or looping; past a limit it logs one line and returns
// null, an error or the partial result it already has. Nothing here depends on
// Qt or on any other part of the program.

#include <cstddef>
#include <cstdint>
#include <limits>

namespace bounds {

// ---- bytes ---------------------------------------------------------------
// Largest decoded stream (after every filter of one stream's chain).
inline constexpr std::int64_t kMaxDecodedStreamBytes = std::int64_t(1) << 30;   // 1 GiB
// Largest ratio of decoded to encoded bytes before a stream counts as a
// decompression bomb, applied only once the output is past kBombFloorBytes.
inline constexpr std::int64_t kMaxInflateRatio = 1024;
inline constexpr std::int64_t kBombFloorBytes = std::int64_t(64) << 20;         // 64 MiB
// Longest token (name, number, literal or hex string, keyword).
inline constexpr std::int64_t kMaxTokenBytes = 64 * 1024;
// Longest string or name value built by the parser.
inline constexpr std::int64_t kMaxStringBytes = std::int64_t(64) << 20;
// Largest HTML or text file the formatted-text window opens.
inline constexpr std::int64_t kMaxHtmlFileBytes = std::int64_t(64) << 20;

// ---- structure ----------------------------------------------------------
// Deepest nesting of arrays and dictionaries in one object.
inline constexpr int kMaxObjectNesting = 256;
// Most entries in one cross-reference table or stream (and /Size).
inline constexpr std::int64_t kMaxXrefEntries = 8 * 1000 * 1000;
// Cross-reference entries always stored densely; past this and past one per
// byte of the file, entries are stored one by one as sections describe them.
inline constexpr std::int64_t kMinDenseXrefEntries = 4096;
// Widest field of a cross-reference stream's /W array, in bytes.
inline constexpr int kMaxXrefFieldWidth = 8;
// Longest chain of /Prev and /XRefStm sections followed.
inline constexpr int kMaxXrefSections = 1024;
// Largest file whose bytes are scanned for object headers when its
// cross-reference table cannot be used; a larger one is not rebuilt.
inline constexpr std::int64_t kMaxRepairScanBytes = std::int64_t(1) << 30;   // 1 GiB
// Most object streams a rebuilt table indexes.
inline constexpr int kMaxRepairObjectStreams = 4096;
// Most objects one object stream may claim (/N).
inline constexpr std::int64_t kMaxObjectStreamObjects = 1000 * 1000;
// Deepest chain of references followed while resolving one value.
inline constexpr int kMaxReferenceChain = 32;
// Most pages in one document, and deepest page tree.
inline constexpr std::int64_t kMaxPages = 1000 * 1000;
inline constexpr int kMaxPageTreeDepth = 256;
// Deepest recursion through outlines, name trees and form XObjects.
inline constexpr int kMaxTreeDepth = 256;
// Most outline items read from one document, most nodes visited in one name
// tree, most actions in one /Next chain and most fields in one /Parent
// chain; each walk also stops at an object it has already met.
inline constexpr int kMaxOutlineItems = 65536;
inline constexpr int kMaxNameTreeNodes = 65536;
inline constexpr int kMaxActionChain = 1024;
inline constexpr int kMaxFieldChain = 256;
// Most field dictionaries read from the form's tree, and entries of its
// calculation order.
inline constexpr int kMaxFormTreeFields = 65536;
// Fields named as a widget's /Parent that a loader keeps parsed (with what
// it kept of each for the save) for their other kids; past it a parent is
// parsed at each use and dropped after.
inline constexpr int kMaxCachedFieldParents = 4096;
// Most annotations read from one page.
inline constexpr int kMaxPageAnnotations = 65536;
// Most points (quadrilateral corners, vertices, ink points) read for the look
// of one annotation that has no appearance of its own; past it the rest is
// not drawn.
inline constexpr int kMaxAnnotationLookPoints = 65536;

// ---- images and rasters -------------------------------------------------
// Most pixels in one decoded image or raster, and most samples.
inline constexpr std::int64_t kMaxImagePixels = std::int64_t(256) << 20;  // 268 M pixels
inline constexpr std::int64_t kMaxImageSamples = std::int64_t(1) << 30;   // 1 G samples
// Widest or tallest image side accepted.
inline constexpr std::int64_t kMaxImageSide = 1 << 20;
// Predictor rows: most colour components and widest row in bytes.
inline constexpr int kMaxPredictorColors = 32;
inline constexpr std::int64_t kMaxPredictorRowBytes = std::int64_t(64) << 20;

// ---- graphics core ------------------------------------------------------
// Largest single block the graphics core allocates (count x element size);
// larger requests are refused like exhausted memory.
inline constexpr std::int64_t kMaxCoreAllocationBytes = 0x7fffffff;          // 2^31 - 1
// Most 32-bit cells in one path (operation codes and coordinates).
inline constexpr std::int64_t kMaxPathCells = std::int64_t(32) << 20;         // 32 M cells
// Most positioned glyphs in one text span.
inline constexpr std::int64_t kMaxTextSpanItems = std::int64_t(4) << 20;      // 4 M glyphs

// ---- document model -----------------------------------------------------
// Longest JPEG stream written for one image (page export, PDF and XPS
// writers); the encoder's buffer never grows past it.
inline constexpr std::int64_t kMaxJpegStreamBytes = std::int64_t(1) << 30;   // 1 GiB

// ---- codecs -------------------------------------------------------------
// DCT and CCITT output is bounded by fitsSamples (width x height x components)
// before anything is allocated. Besides that, libjpeg's whole-image buffers
// (progressive and multi-scan files keep every coefficient) may use at most
// kMaxJpegWorkBytes, and a JPEG may carry at most kMaxJpegScans scans: a
// crafted progressive file can otherwise repeat tiny scans and spend minutes
// re-reading the same image.
inline constexpr long kMaxJpegWorkBytes = 1L << 30;                        // 1 GiB
inline constexpr int kMaxJpegScans = 1000;

// ---- JBIG2 ----------------------------------------------------------------
// Most pixels in one JBIG2 bitmap (page, region, symbol, pattern, collective
// bitmap, halftone grid); bitmaps hold one byte per pixel.
inline constexpr std::int64_t kMaxJbig2BitmapPixels = kMaxImagePixels;
// Most symbols in one dictionary (new or exported) or one text region.
inline constexpr std::int64_t kMaxJbig2Symbols = std::int64_t(1) << 20;
// Longest symbol ID code (2^20 = kMaxJbig2Symbols).
inline constexpr int kMaxJbig2SymbolCodeLength = 20;
// Most symbol instances in one text region or one aggregated symbol.
inline constexpr std::int64_t kMaxJbig2Instances = std::int64_t(1) << 24;
// Most segments one segment header may refer to.
inline constexpr std::int64_t kMaxJbig2ReferredSegments = 1 << 16;
// Most cells (HGW x HGH) in one halftone grid; each cell keeps a gray value.
inline constexpr std::int64_t kMaxJbig2HalftoneCells = std::int64_t(1) << 24;
// Most patterns (GRAYMAX + 1) in one pattern dictionary.
inline constexpr std::int64_t kMaxJbig2Patterns = 1 << 16;
// Most pixel operations (decoding, combining, clearing) of one decode.
inline constexpr std::int64_t kMaxJbig2Work = std::int64_t(1) << 30;
// Bytes a decoder may read past the end of its coded data (or, for the
// arithmetic decoder, after an end marker) before its region stops.
inline constexpr std::int64_t kMaxJbig2PadBytes = 256;

// True when a JBIG2 bitmap of width x height may be made; sides of 0 give
// an empty bitmap, negative sides never fit.
inline bool fitsJbig2Bitmap(std::int64_t width, std::int64_t height)
{
    if (width < 0 || height < 0) return false;
    if (width > kMaxImageSide || height > kMaxImageSide) return false;
    return width * height <= kMaxJbig2BitmapPixels;
}

// ---- checked arithmetic -------------------------------------------------
// a * b without overflow; false when the product does not fit or an
// operand is negative.
inline bool mulFits(std::int64_t a, std::int64_t b, std::int64_t* out)
{
    if (a < 0 || b < 0) return false;
    if (a != 0 && b > std::numeric_limits<std::int64_t>::max() / a) return false;
    *out = a * b;
    return true;
}

// True when width x height x components samples fit the image bounds;
// zero or negative sizes never fit.
inline bool fitsSamples(std::int64_t width, std::int64_t height, std::int64_t components)
{
    if (width <= 0 || height <= 0 || components <= 0) return false;
    if (width > kMaxImageSide || height > kMaxImageSide) return false;
    std::int64_t pixels = 0, samples = 0;
    if (!mulFits(width, height, &pixels) || pixels > kMaxImagePixels) return false;
    if (!mulFits(pixels, components, &samples) || samples > kMaxImageSamples) return false;
    return true;
}

// True when a decoded stream may grow to `bytes`.
inline bool fitsDecoded(std::int64_t bytes)
{
    return bytes >= 0 && bytes <= kMaxDecodedStreamBytes;
}

// True when `out` decoded bytes from `in` encoded bytes still look like data
// rather than a decompression bomb.
inline bool plausibleExpansion(std::int64_t in, std::int64_t out)
{
    if (!fitsDecoded(out)) return false;
    if (out <= kBombFloorBytes) return true;
    std::int64_t limit = 0;
    if (!mulFits(in < 1 ? 1 : in, kMaxInflateRatio, &limit)) return true;
    return out <= limit;
}

// ---- page -----------------------------------------------------------------
// Largest side and pixel count of an image a page renders: the glyph image of
// a text run and a page rendered for thumbnails, printing or image export.
// The side is the raster painter's coordinate limit.
inline constexpr std::int64_t kMaxPageImageSide = 32767;
inline constexpr std::int64_t kMaxPageImagePixels = std::int64_t(128) << 20;  // 512 MiB ARGB
// Largest em of a rendered glyph, in pixels. Text matrices and font sizes come
// from the file; past this a run is not measured or drawn.
inline constexpr double kMaxGlyphEmPixels = 16384.0;
// Page coordinates (points times zoom) are clamped to this before they are
// rounded to whole pixels, so a position from the file always fits an int.
inline constexpr double kMaxPageCoordinate = double(1 << 30);

// The in-place text editor: blank lines it puts between two lines of a text
// object (their distance comes from the file), and the widest gap in pixels
// it leaves before one glyph to reach the glyph's position.
inline constexpr int kMaxEditorBlankLines = 1000;
inline constexpr int kMaxEditorGapPixels = 16384;

// v clamped to +-kMaxPageCoordinate; NaN becomes 0.
inline double clampPageCoordinate(double v)
{
    if (!(v == v)) return 0.0;
    if (v > kMaxPageCoordinate) return kMaxPageCoordinate;
    if (v < -kMaxPageCoordinate) return -kMaxPageCoordinate;
    return v;
}

// True when a page image of width x height pixels may be allocated.
inline bool fitsPageImage(std::int64_t width, std::int64_t height)
{
    if (width <= 0 || height <= 0) return false;
    if (width > kMaxPageImageSide || height > kMaxPageImageSide) return false;
    std::int64_t pixels = 0;
    return mulFits(width, height, &pixels) && pixels <= kMaxPageImagePixels;
}

// ---- raster -------------------------------------------------------------
// Most edges one fill or one stroke may add to the scan converter's edge list
// (a curve flattens to at most 256 edges, a dashed stroke to many more). Past
// it the list is marked overflowed and nothing of that fill or stroke is drawn.
inline constexpr std::int64_t kMaxRasterEdges = std::int64_t(2) << 20;        // 2 M edges
// Most dash steps (dash starts and ends) one stroke may walk.
inline constexpr std::int64_t kMaxDashSteps = std::int64_t(2) << 20;
// Most straight pieces in one round join, round cap or dot; the count grows
// with the line width and would otherwise be unbounded.
inline constexpr int kMaxRoundSegments = 512;
// Most 32-bit values in the weight table of one resampling direction.
inline constexpr std::int64_t kMaxResampleWeights = std::int64_t(64) << 20;   // 256 MiB
// Largest row ring of the resampler, in bytes.
inline constexpr std::int64_t kMaxResampleRingBytes = 0x7fffffff;            // 2^31 - 1

// ---- document builders --------------------------------------------------
// Largest side and pixel count of an image a builder turns or shears to
// place it on a page (images, image masks, shadings and images shown through
// glyph outlines). The transformed size is checked before the transform
// allocates; past either limit the object is dropped.
inline constexpr std::int64_t kMaxPlacedImageSide = 65536;
inline constexpr std::int64_t kMaxPlacedImagePixels = std::int64_t(64) << 20;  // 256 MiB ARGB

// Pixels of turned or sheared images one page may make in all: a content
// stream that places the same image again and again stops making pictures
// here (the rest of the page still loads).
inline constexpr std::int64_t kMaxPagePlacedImagePixels = 2 * kMaxPlacedImagePixels;  // 512 MiB ARGB

// Pictures made for placements that later placements of the same source at
// the same shape share (PlacedPictures), and the pixel bytes they hold; past
// either, a picture is made for its own use only.
inline constexpr int kMaxPlacedPictures = 65536;
inline constexpr std::int64_t kMaxPlacedPictureBytes = std::int64_t(128) << 20;  // 128 MiB

// True when a transformed image of width x height pixels (fractions count as
// a whole pixel) may be made. NaN and infinite sizes never fit.
inline bool fitsPlacedImage(double width, double height)
{
    if (!(width >= 0.0 && height >= 0.0)) return false;
    if (width > double(kMaxPlacedImageSide) || height > double(kMaxPlacedImageSide)) return false;
    const std::int64_t w = std::int64_t(width) + 1, h = std::int64_t(height) + 1;
    std::int64_t pixels = 0;
    return mulFits(w, h, &pixels) && pixels <= kMaxPlacedImagePixels;
}

// ---- images the writer encodes --------------------------------------------
// Largest image the PDF writer turns into an image XObject: no wider or
// taller than kMaxImageSide and at most as many pixels as a decoded image
// may have, so that what we write our own reader reads back. Its working
// copies (packed samples, alpha plane, encoder buffers) stay within a few
// bytes per pixel. Past it the save fails with a clear error.
inline constexpr std::int64_t kMaxWrittenImagePixels = kMaxImagePixels;

// True when the writer may encode an image of width x height pixels.
inline bool fitsWrittenImage(std::int64_t width, std::int64_t height)
{
    if (width <= 0 || height <= 0) return false;
    if (width > kMaxImageSide || height > kMaxImageSide) return false;
    std::int64_t pixels = 0;
    return mulFits(width, height, &pixels) && pixels <= kMaxWrittenImagePixels;
}

// ---- zip packages ---------------------------------------------------------
// Largest entry a zip reader returns, uncompressed; a larger declared size is
// refused before anything is read or allocated.
inline constexpr std::int64_t kMaxZipEntryBytes = std::int64_t(1) << 30;       // 1 GiB
// Most bytes one zip reader returns over its life, all entries together; it
// bounds the work a package of many small deflate bombs can cause.
inline constexpr std::int64_t kMaxZipPackageBytes = std::int64_t(2) << 30;     // 2 GiB
// Largest ratio of a deflated entry's declared size to its compressed size,
// applied once the declared size is past kZipBombFloorBytes. Deflate itself
// stops near 1032:1, so the PDF side's ratio would never trigger here; the
// parts of real packages (XML, fonts, images) stay far below this one.
inline constexpr std::int64_t kMaxZipInflateRatio = 256;
inline constexpr std::int64_t kZipBombFloorBytes = std::int64_t(16) << 20;     // 16 MiB

// True when a deflated entry of `packed` bytes may inflate to `size` bytes.
inline bool fitsZipExpansion(std::int64_t packed, std::int64_t size)
{
    if (packed < 0 || size < 0) return false;
    if (size <= kZipBombFloorBytes) return true;
    std::int64_t limit = 0;
    if (!mulFits(packed < 1 ? 1 : packed, kMaxZipInflateRatio, &limit)) return true;
    return size <= limit;
}
// Most entries in an archive (the 16-bit count of the end record).
inline constexpr std::int64_t kMaxZipEntries = 65535;
// Largest size or offset written in a 32-bit field; 0xFFFFFFFF itself marks
// a ZIP64 value, which we neither write nor read.
inline constexpr std::int64_t kMaxZipField = 0xFFFFFFFE;

// ---- XPS pages ------------------------------------------------------------
// Deepest nesting of Canvas elements, of visual brushes drawing their visual
// and of resource dictionaries reached through Source; deeper content is
// skipped with a log line.
inline constexpr int kMaxXpsNesting = 64;
// Most tiles one tiling brush draws; a brush that would need more draws none.
inline constexpr std::int64_t kMaxXpsTilesPerBrush = 4096;
// Most tiles of all brushes of one page together (visual brushes nest, so
// per-brush caps alone would multiply); further tiles are skipped.
inline constexpr std::int64_t kMaxXpsTilesPerPage = 16384;
// Most glyphs one cluster mapping of an Indices text may ask for, and most
// glyphs one Glyphs element lays out; the rest of the run is dropped.
inline constexpr int kMaxXpsGlyphsPerCluster = 64;
inline constexpr int kMaxXpsGlyphsPerRun = 1 << 16;
// Most pixels of the picture a gradient brush is rendered into (the brushed
// area, cut to the page, one pixel per point).
inline constexpr std::int64_t kMaxXpsGradientPixels = std::int64_t(16) << 20;

// ---- loader ---------------------------------------------------------------
// Deepest nesting of array and dictionary operands in page content; past it
// the content run is abandoned.
inline constexpr int kMaxContentOperandNesting = 64;
// Largest page side accepted from a MediaBox, in points (200 inches, the
// PDF 1.7 user-space limit of 14400 doubled); a larger box is cut to it.
inline constexpr double kMaxPageSide = 28800.0;
// Most clips open at once on the rendering device; further clips are
// ignored (and their pops with them).
inline constexpr int kMaxDeviceClips = 4096;
// Graphics states of a transparency group's resources looked at for a
// blend mode before the group is drawn.
inline constexpr int kMaxBlendProbeStates = 256;

// ---- work one page may cause ---------------------------------------------
// Memory the objects of one loaded page may hold together, and what one
// object of the common kind holds at most (its record with the outline of a
// mark, a stroke or a filled area of a few points, its pen and brush shared
// with the objects before it that paint alike, a form's box clip with the
// objects the form drew): about 800 bytes for a small square, 1,100 for a
// plot's form marker filled and stroked, measured; the rest is headroom.
// The most objects one page holds when it is loaded is their quotient, some
// 1.7 million: a dense plot or map of a million path-painting operations
// loads whole on a machine of a few gigabytes. It is read through
// DocumentModel::pageObjectBound; past it, as past the operators, form runs
// and nesting below and a path's or text run's cells, the page is kept as
// the file has it (QPDFParser::keepPageWhole) with one log line, or, where it
// cannot be, cut short and marked so.
inline constexpr std::int64_t kMaxPageObjectBytes = std::int64_t(2) << 30;   // 2 GiB
inline constexpr std::int64_t kPageObjectBytes = 1280;
inline constexpr std::int64_t kMaxPageObjects = kMaxPageObjectBytes / kPageObjectBytes;
// A page past a bound of its content is kept as the file has it; when its
// content lies in several streams (a saved form holds one), they are held
// joined, decoded, up to this many bytes; past it the page cannot be kept.
inline constexpr std::int64_t kMaxHeldPageContentBytes = std::int64_t(256) << 20;   // 256 MiB
// Most operators one content run executes (a page's content with the forms
// and pattern cells it runs); past it the run ends with one log line.
inline constexpr std::int64_t kMaxContentOperators = std::int64_t(8) << 20;   // 8 M
// Most form XObjects one content run runs in all (nesting alone allows
// kMaxFormNesting levels, but a form calling the next one four times
// reaches 4^16 runs); the rest are skipped with one log line.
inline constexpr std::int64_t kMaxFormRunsPerPage = 65536;
// Parsed form XObjects a loader keeps for reuse, and the decoded content
// bytes they may hold together; past either a form is parsed for its run
// and dropped after it.
inline constexpr int kMaxCachedForms = 4096;
// Pictures one Type 3 font keeps of its glyphs (one per glyph, scale,
// colour and page state); past it further glyphs run their procedures at
// every use.
inline constexpr int kMaxType3Pictures = 4096;
// A Type 3 font becomes a font of outlines only while each stencil its
// procedures draw has at most kMaxType3StencilPixels pixels, each even-odd
// fill at most kMaxType3EvenOddContours contours (whose nesting is compared
// pair by pair) and all its glyphs together at most kMaxType3OutlinePoints
// points; past any, its procedures draw its glyphs.
inline constexpr std::int64_t kMaxType3StencilPixels = std::int64_t(1) << 20;
inline constexpr int kMaxType3EvenOddContours = 2000;
inline constexpr std::int64_t kMaxType3OutlinePoints = std::int64_t(1) << 21;
// The work of tracing the glyphs of one Type 3 font as outlines, in units of
// one operator run, one outline point or one pair of contours compared
// (a few tens of nanoseconds each); a glyph that would take the font past it
// is drawn by its procedure, as is every glyph first shown after it.
inline constexpr std::int64_t kMaxType3TraceWork = std::int64_t(4) << 20;
// The glyphs a Type 3 font with resources of its own holds but has not shown
// yet are traced with its first shown ones (so that they can be typed) until
// this much of that work was spent on them; the rest wait to be shown.
inline constexpr std::int64_t kMaxType3AheadWork = std::int64_t(1) << 18;
// A Type 3 font is copied into a save as the file holds it while its
// dictionary names at most kMaxCopiedFontStreams streams (its glyph
// procedures, ToUnicode map and what its resources name) and its
// dictionaries come to at most kMaxCopiedFontText bytes of text; past
// either it is written from what was loaded.
inline constexpr int kMaxCopiedFontStreams = 1024;
inline constexpr int kMaxCopiedFontText = 1 << 20;
// A Type 3 font without resources of its own, whose glyphs use those of the
// content that shows them, is saved with the entries its procedures name:
// at most kMaxType3ScannedProcedureBytes bytes of its procedures are read
// for those names, and at most kMaxType3BorrowedNames names are taken.
inline constexpr long long kMaxType3ScannedProcedureBytes = 4LL << 20;
inline constexpr int kMaxType3BorrowedNames = 256;
// An annotation is kept as the file holds it (written back by a save with
// only the entries the user changed replaced) while its dictionary names
// at most kMaxCopiedAnnotationStreams streams (appearances and what their
// resources name, an attached file) and its dictionaries come to at most
// kMaxCopiedAnnotationText bytes of text, and while each entry of points
// holds at most kMaxKeptAnnotationPoints numbers; past any of them it is
// written from what was loaded.
inline constexpr int kMaxCopiedAnnotationStreams = 256;
inline constexpr int kMaxCopiedAnnotationText = 256 * 1024;
inline constexpr int kMaxKeptAnnotationPoints = 65536;
// The catalog's, the information dictionary's and each page's entries
// that a save writes back as read are copied while what they name comes to
// at most kMaxKeptObjects objects and streams, kMaxKeptStrings strings and
// kMaxKeptText bytes of text; an entry past any is left out of the save. A
// metadata packet past kMaxKeptXmpBytes is made anew from the information
// the program holds.
inline constexpr int kMaxKeptObjects = 4096;
inline constexpr int kMaxKeptStrings = 8192;
// The soft masks a load remembers its kept copies of (KeptSoftMasks.h):
// a mask past them is copied again at each setting.
inline constexpr int kMaxKeptSoftMaskCopies = 1024;
// The pages' own entries of one file come to at most kMaxKeptPagesText
// bytes of text and strings in all (an object many pages name is copied
// for each); the pages past it keep none.
inline constexpr long long kMaxKeptPagesText = 32LL << 20;
inline constexpr int kMaxKeptText = 4 << 20;
// A copy of a kept object (an annotation and its faces, a kept entry, an
// image and what it names) is bounded by what it costs: the objects and
// streams, strings and bytes of its record, the objects it has open at once
// counting as objects. Only the stack is guarded by depth: values nested
// kMaxCopyNesting deep (arrays, dictionaries and references together, about
// four to a form naming a form; real files nest forms some twenty deep) end
// the branch like a bound.
inline constexpr int kMaxCopyNesting = 1024;
// The document's layers (optional-content groups): the catalog's
// /OCProperties is kept by a save as a record of its own, of at most
// kMaxKeptLayers objects and strings and kMaxKeptLayerText bytes of text, and
// the default configuration's lists of groups are read up to kMaxKeptLayers
// entries (a group whose state lies past them is off, as is a membership
// over more groups). Past the first, content drawn in the groups the
// document hides is left out of a save with the entry, so that no reader
// shows it.
inline constexpr int kMaxKeptLayers = 65536;
inline constexpr int kMaxKeptLayerText = 16 << 20;
inline constexpr int kMaxKeptXmpBytes = 1 << 20;
// The catalog's article threads are kept while there are at most
// kMaxKeptThreads of them with at most kMaxKeptBeads beads in all; the walk
// of a thread's ring ends at the bound (the beads read kept).
inline constexpr int kMaxKeptThreads = 1024;
inline constexpr int kMaxKeptBeads = 65536;
// Repeats of a dash pattern along a stroke whose pen the page draws out of
// round, kept as the outline it paints; past it the stroke keeps its pen.
// Also the most dashes a thin dotted line or an exported one is cut into
// (PathDots.h); past it the pattern goes to the painter or the package whole.
inline constexpr double kMaxStrokeOutlineDashes = 100000;
// The longest side, in pixels, a picture shown with hard pixels is enlarged
// to in an XPS package, whose readers smooth every picture they enlarge,
// and of the box a slanted picture is drawn into for a DOCX package.
inline constexpr int kMaxExportEnlargedSide = 2048;
inline constexpr std::int64_t kMaxCachedFormBytes = std::int64_t(256) << 20;
// Images whose originals (where a save finds their streams) a loader keeps
// for their next uses; past it an image's original is made at each use.
inline constexpr int kMaxCachedOriginals = 65536;
// An inline image of at most this many data bytes keeps them, so that a save
// writes it as the content held it; a larger one is written from its picture.
inline constexpr std::int64_t kMaxHeldInlineImageBytes = std::int64_t(64) << 10;
// Parsed graphics state parameter dictionaries (ExtGState) a loader keeps
// for reuse; past it a dictionary is parsed for its `gs` and dropped after.
inline constexpr int kMaxCachedExtGStates = 1024;
// Pictures of image XObjects a loader keeps for their next draws (shared
// with the objects that show them), and the bytes of those it may keep that
// no object holds any more; past the first a picture is not kept, past the
// second the oldest such go.
inline constexpr int kMaxCachedPictures = 4096;
inline constexpr std::int64_t kMaxCachedPictureBytes = std::int64_t(256) << 20;
// Resource tables (ExtGState, ColorSpace, Pattern, Shading, XObject, Font)
// named by reference that a loader keeps parsed for reuse; past it a table is
// parsed at each use and dropped after.
inline constexpr int kMaxCachedResourceTables = 4096;
// Pictures of page content: one of more pixels than kMaxFullImagePixels is
// built at a reduced resolution (every 2nd, 4th ... sample of each side)
// until it fits, as no screen shows more of one picture; rows its data
// lacks are left blank without being filled in first. A page holds at most
// kMaxPagePicturePixels pixels of pictures; pictures past it are not drawn,
// with one log line for the page.
inline constexpr std::int64_t kMaxFullImagePixels = std::int64_t(64) << 20;    // 8192 x 8192
inline constexpr std::int64_t kMaxPagePicturePixels = std::int64_t(256) << 20; // 1 GiB of ARGB

// The divisor a picture of width x height pixels is built at: the smallest
// power of two d, at most maxDivisor, for which ceil(width / d) x
// ceil(height / d) is at most kMaxFullImagePixels (maxDivisor when none
// is). Codecs that can decode at a reduced size (the DCT's scaled
// transform, JPEG 2000 resolution levels) take it with their own limit;
// the loader takes the rest by sampling.
inline int fullImageDivisor(std::int64_t width, std::int64_t height, int maxDivisor)
{
    int d = 1;
    while (d < maxDivisor) {
        const std::int64_t w = (width + d - 1) / d, h = (height + d - 1) / d;
        std::int64_t pixels = 0;
        if (mulFits(w, h, &pixels) && pixels <= kMaxFullImagePixels)
            break;
        d *= 2;
    }
    return d;
}
// Log lines one page writes; the rest are counted and reported in one line
// at the end of the page.
inline constexpr int kMaxLogLinesPerPage = 200;

// ---- images, colour spaces and forms of page content ----
// Nesting of colour spaces inside colour spaces (Indexed base, Separation
// alternate, Pattern base); deeper or self-referring spaces fail to load.
inline constexpr int kMaxColorSpaceNesting = 8;
// Form XObjects running inside one another; a deeper Do (or a form that
// calls itself) is skipped.
inline constexpr int kMaxFormNesting = 16;
// Optional content: nesting of an optional-content membership's visibility
// expression (/VE arrays inside one another); a deeper expression is not
// evaluated and the membership is read from its groups and policy. And the
// memberships a page's marks give in place (not by reference) that are
// read; the marks of further ones are not followed.
inline constexpr int kMaxVisibilityDepth = 32;
// Terms (groups and nested expressions) one visibility expression is read
// through in all, a term named many times counted each time; past it the
// membership is read from its groups and policy.
inline constexpr int kMaxVisibilityTerms = 4096;
inline constexpr int kMaxDirectMembershipsPerPage = 4096;
// Deepest nesting of tiling-pattern cells (a cell painting with a pattern
// whose cell paints with a pattern ...), a cell selecting its own pattern
// included.
inline constexpr int kMaxPatternNesting = 4;
// Most cells one pattern fill repeats as objects; a fill that needs more is
// drawn as one picture of the repeated cell, of at most this many pixels
// (16 MiB of RGBA).
inline constexpr std::int64_t kMaxPatternCells = 4096;
inline constexpr std::int64_t kMaxPatternPicturePixels = std::int64_t(1) << 22;
// Most pattern cells one content run (a page with its forms and nested
// cells) draws in all; the cells past it are skipped with one log line.
inline constexpr std::int64_t kMaxPatternCellsPerRun = 65536;
// PDF functions: stitching functions nested inside one another (a
// function listing itself included), sub-functions loaded for one function
// in all, calculator blocks nested inside one another, and the values of
// one sampled table (n x Size[0] x ... x Size[m-1]).
inline constexpr int kMaxFunctionNesting = 8;
inline constexpr int kMaxFunctionParts = 4096;
inline constexpr int kMaxCalculatorNesting = 64;
inline constexpr std::int64_t kMaxFunctionSamples = std::int64_t(16) << 20;   // 64 MiB of floats
// Bytes of the raster layers one page holds at once (clip, mask and group
// layers of the rendering device); a layer past it is not made and its
// content is drawn without it.
inline constexpr std::int64_t kMaxLayerBytes = std::int64_t(512) << 20;
// Floats of one shading's triangle mesh (vertices of x, y and colours).
inline constexpr std::int64_t kMaxShadingMeshFloats = std::int64_t(16) << 20;
// Vertices read from one free-form or lattice mesh stream, and patches read
// from one Coons or tensor-product patch stream (each patch becomes 128
// triangles); the rest of the stream is not drawn.
inline constexpr std::int64_t kMaxShadingMeshVertices = std::int64_t(1) << 20;
inline constexpr std::int64_t kMaxShadingPatches = std::int64_t(1) << 14;
// Masks of masks: an image's mask may itself have one mask, no more.
inline constexpr int kMaxImageMaskNesting = 2;
// Largest Width or Height of an image in a PDF file.
inline constexpr std::int64_t kMaxPdfImageSide = 65536;

// ---- image formats ------------------------------------------------------
// Largest BMP the TIFF conversion reads: bytes of the file, side and pixel
// count of the image. The page images of the export stay far below these.
inline constexpr std::int64_t kMaxBmpFileBytes = std::int64_t(1) << 30;       // 1 GiB
inline constexpr std::int64_t kMaxBmpSide = 65535;
inline constexpr std::int64_t kMaxBmpPixels = kMaxPageImagePixels;

// ---- fonts and CMaps -------------------------------------------------------
// CMap names from a file become file names under cmaps/: only these
// characters, at most this many, and never "..".
inline constexpr int kMaxCMapNameLength = 64;
// Largest CMap file read from cmaps/ and largest font file read from fonts/.
inline constexpr std::int64_t kMaxCMapFileBytes = std::int64_t(16) << 20;    // 16 MiB
inline constexpr std::int64_t kMaxFontFileBytes = std::int64_t(64) << 20;    // 64 MiB
// Deepest chain of CMaps based on one another through usecmap.
inline constexpr int kMaxCMapChainDepth = 8;
// Most width ranges (/W, /W2, /Widths) one font keeps; the rest is ignored.
inline constexpr int kMaxFontMetricRanges = 1 << 18;

// ---- writer ---------------------------------------------------------------
// Largest magnitude of a real number written into a content stream or a
// dictionary; larger values are clamped to it, so every number has a short
// form that readers accept.
inline constexpr double kMaxWrittenRealMagnitude = 4294967295.0;
// Largest byte offset a written file may hold: the cross-reference table
// prints offsets with ten digits. A save that passes it fails.
inline constexpr std::int64_t kMaxWrittenFileOffset = 9999999999LL;
// Embedded font subsets: glyphs per subset (codes are two bytes; further
// glyphs are shown as glyph 0), points per glyph record (indices are
// 16-bit), and the side of a bitmap glyph that is traced into contours.
inline constexpr int kMaxSubsetGlyphs = 65535;
inline constexpr std::size_t kMaxSubsetGlyphPoints = 65000;
inline constexpr int kMaxSubsetBitmapSide = 2048;
// Most text blocks of one page (in one direction) that the flowing exports
// put in column order, which compares every pair of blocks with every
// third; a page with more has them in order top to bottom. Also the most
// blocks a new line of text is compared with to find the one it goes on.
inline constexpr int kMaxOrderedTextBlocks = 400;

} // namespace bounds
