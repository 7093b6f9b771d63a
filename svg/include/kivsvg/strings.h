// The texts of the package's errors, as patterns for kiv::Format.

#pragma once

namespace kivsvg {

// Geometry.
inline constexpr char SErrSegmentBeforeMoveTo[] = "A path must start with a move";
// The number is the index that was asked for, not how many segments there are, so an empty path
// asked for segment 0 reports 0.
inline constexpr char SErrSegmentIndexOutOfRange[] = "The path has no segment %d";
inline constexpr char SErrSubPathIndexOutOfRange[] = "The path has no subpath %d";
inline constexpr char SErrPointIndexOutOfRange[] = "The subpath has no point %d";

// The element tree.
inline constexpr char SErrAppendNilNode[] = "There is no node to append";
inline constexpr char SErrNodeNotAChild[] = "The node is not a child of this element";
inline constexpr char SErrReplaceWithNothing[] = "A child cannot be replaced with nothing";
inline constexpr char SErrElementClassHasNoTag[] = "The element class %s has no tag";
// Either link would close the tree into a cycle, and a walk down the children would then have no
// end.
inline constexpr char SErrNodeContainsParent[] =
    "An element cannot become a child of itself or of a descendant";
inline constexpr char SErrTagAlreadyRegistered[] = "The tag \"%s\" is already registered";
inline constexpr char SErrTagIndexOutOfRange[] = "The registry has no tag %d";

// Reading.
inline constexpr char SErrMalformedXML[] = "Malformed XML in line %d, column %d: %s";
inline constexpr char SErrUnknownEncoding[] = "The encoding \"%s\" is unknown";
// Here the encoding itself was recognised, but the bytes do not fit it; a name that is not
// recognised gets the text above.
inline constexpr char SErrNotInEncoding[] = "The document is not valid in the encoding \"%s\"";
inline constexpr char SErrDocumentTooLarge[] = "The document is too large";
// The number is the limit, not the depth reached. With a limit of 100, an element at depth 100
// still passes and one at 101 does not.
inline constexpr char SErrNestedTooDeeply[] = "Elements are nested more than %d deep";
inline constexpr char SErrTooManyAttributes[] = "An element has more than %d attributes";
inline constexpr char SErrTooManyEntities[] = "The document declares more than %d entities";
inline constexpr char SErrRootNotSVG[] = "The root element is not an SVG element";
// For a reader that does not tolerate external entities; TXMLDocument can be told to, and they
// then stand for nothing.
inline constexpr char SErrExternalEntity[] = "The document declares an external entity";

// Animation.
inline constexpr char SErrAnimationIndexOutOfRange[] = "The timeline has no animation %d";

// Fonts and text.
inline constexpr char SErrFontIndexOutOfRange[] = "There is no font %d";
inline constexpr char SErrRunIndexOutOfRange[] = "The layout has no glyph run %d";
inline constexpr char SErrBandIndexOutOfRange[] = "The layout has no decoration band %d";

// Backends.
inline constexpr char SErrNoDefaultBackend[] = "There is no default backend";
// This takes the class, since there is no backend name to quote; the next two quote the name.
inline constexpr char SErrBackendClassHasNoName[] = "The backend class %s has no name";
inline constexpr char SErrNoBackendNamed[] = "There is no backend named \"%s\"";
inline constexpr char SErrBackendAlreadyRegistered[] = "A backend named \"%s\" is already registered";
inline constexpr char SErrNoImageToWrap[] = "An image source needs an image";

// Frames and what nests in them.
inline constexpr char SErrFrameHasNoExtent[] = "A frame of %d by %d pixels has no extent";
// Width comes first, then height, here and in the next text. One side is enough: 0 by 40 has no
// extent.
inline constexpr char SErrFrameTooLarge[] = "A frame of %d by %d pixels is too large";
// The number is the limit in bytes, not what the frame asked for.
inline constexpr char SErrTooManySurfaces[] = "The frame and its layers need more than %d bytes";
// The limit counts pixels laid, not the frame's size, so a small frame can reach it: a full layer
// of 100 by 100 lays 10000, and 101 of them pass a limit of 1000000.
inline constexpr char SErrTooMuchPixelWork[] =
    "The layers, clips, fills and filters of the frame would take longer than laying %d pixels";
inline constexpr char SErrBeginFrameInFrame[] = "BeginFrame was called inside a frame";
inline constexpr char SErrEndFrameWithoutBegin[] = "EndFrame was called without BeginFrame";
inline constexpr char SErrEndFrameLayersOpen[] = "EndFrame was called with %d layers open";
inline constexpr char SErrEndFrameClipsOpen[] = "EndFrame was called with %d clips open";
// Counts what is open without telling its kind, unlike the two texts above.
inline constexpr char SErrEndFrameLevelsOpen[] = "EndFrame was called with %d levels open";
inline constexpr char SErrOutsideFrame[] = "%s was called outside a frame";
inline constexpr char SErrPopWithoutPush[] = "%s was called without a push";
// Something is open, but of another kind: after PushLayer and PushClip, a PopLayer finds the clip
// on top.
inline constexpr char SErrMismatchedNesting[] = "%s does not match the latest push";
inline constexpr char SErrPopClipUnmatched[] = "PopClip was called without PushClip";
inline constexpr char SErrPopLayerUnmatched[] = "PopLayer was called without PushLayer";
// One text for two mistakes: no tile was begun, or something pushed inside it was not popped
// first.
inline constexpr char SErrPopTileUnmatched[] =
    "PopTileAndFill was called without PushTile, or with clips or layers of the tile still open";
inline constexpr char SErrPopLayerAsMaskUnmatched[] = "PopLayerAsMask was called without PushLayer";
inline constexpr char SErrPopLayerAsFilterUnmatched[] = "PopLayerAsFilter was called without PushLayer";
inline constexpr char SErrPopLayerAsFilterImageUnmatched[] =
    "PopLayerAsFilterImage was called without PushLayer";

// The PDF backend.
inline constexpr char SErrPDFNoFrame[] = "The PDF backend has no frame to %s in.";
inline constexpr char SErrPDFNoClip[] = "The PDF backend has no clip to pop.";
// The argument completes "to", so it must be a verb and not a method's name as in
// SErrOutsideFrame.
inline constexpr char SErrPDFNoLayer[] = "The PDF backend has no layer to %s.";
inline constexpr char SErrPDFMaskWithoutParent[] = "A mask needs a layer under it.";
// TSVGSoftBackend differs: an image set there during a frame serves the frames begun afterwards.
inline constexpr char SErrPDFTargetInFrame[] = "The PDF backend cannot change its target inside a frame.";

}  // namespace kivsvg
