// Layout of the edge texture: kEdgeTexels texels per primitive (texel kEdgeTexels * k + t is texel t of
// primitive k, at column i mod kEdgeTexWidth, row i div kEdgeTexWidth). Each constant names one texel and the
// fields it holds as x, y, z, w. Integers are stored as floats of the same value.
//
// The one description of the layout: the C++ writer (geometry/EdgeTexture.cpp, through EdgeLayout.h) and
// the shader's decoder (fxPrim in shaders/outlineQuery.glsl) both read it, so it is valid C++ and GLSL alike
// and holds nothing but integer constants and comments.
const int kEdgeTexWidth = 256;
const int kEdgeTexels = 16;
const int kEdgeEnds = 0;       // a.x, a.y, b.x, b.y
const int kEdgeCounts = 1;     // px from the ring's first primitive, length, pattern count at start, pattern count
const int kEdgeLinks = 2;      // prev index, next index, flags, neighbour count
const int kEdgeRing = 3;       // ring length, ring pattern total, visual side, visual sides of the ring
const int kEdgeArc = 4;        // arc centre x, y, radius (0 for a straight section), sign (+1 straight); on a
                               // straight section x, y are the sections whose lines a viewer sees as the
                               // sides of its visual side's start corner, its own side's and the other's
                               // (-1 where that corner is not sharp)
const int kEdgeTrims = 5;      // mitre trims tan(turn / 2) at start and end, the primitive across its visual
                               // side's start corner, the one across its end corner (-1 where that corner is
                               // rounded or the ring has none)
const int kEdgeSide = 6;       // px from the visual side's start, its length (0 on a rounded corner's arcs),
                               // its mitre trims at start and end
const int kEdgeBend = 7;       // how much its visual side's line shortens per px of depth at the soft joins
                               // before its start, and at all the side's soft joins; the sections whose lines
                               // are the sides of its visual side's end corner, as in kEdgeArc
const int kEdgeOwnTexels = 8;  // texels kEdgeEnds to kEdgeBend: what the fragments of a primitive's own quad
                               // read of it (the vertex shader hands them over)
const int kEdgeNeighbours = 8; // neighbour entries, four to a texel, nearest first, -1 beyond the count

// A neighbour entry is index * kNeighbourGapSteps + gap code: the gap code is a lower bound of the distance
// between the two primitives in 1 / kNeighbourGapPerPx px, at most kNeighbourGapSteps - 1. The largest entry
// (8191 * 2048 + 2047) is a float integer still.
const int kNeighbourGapSteps = 2048;
const int kNeighbourGapPerPx = 2;

// Flags (kEdgeLinks z): convexity of the corner at either end; a corner arc at either end (a smooth join);
// a soft join at either end (two straight sections inside a visual side, drawn round, no corner feature).
const int kFlagStartConvex = 1;
const int kFlagEndConvex = 2;
const int kFlagStartArc = 4;
const int kFlagEndArc = 8;
const int kFlagStartSoft = 16;
const int kFlagEndSoft = 32;
