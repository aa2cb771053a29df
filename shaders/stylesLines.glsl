// The line family, "Twin Line" and "Sunset Glow": unbroken tubes around the whole outline.

// "Twin Line": the main line and an inner line whose colour swings between slots 1 and 2 twice around the
// outline, travelling with the colour phase.
void styleTwinLine(FxEdge e) {
    line(e, D0, hw, c0, 1.0);
    line(e, D0 + 1.3 * u, 0.8 * hw, mix(c1, c2, tri(2.0 * x + uMot.w)), 0.9);
}

// "Sunset Glow": one wide line; with the style's three-slot gradient it runs from slot 2 at the outline's
// start through slot 1 to slot 0 halfway round and back.
void styleSunsetGlow(FxEdge e) {
    line(e, D0 + hw, 2.0 * hw, c0, 1.4);
}
