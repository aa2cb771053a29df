// The line family, "Twin Line" and "Sunset Glow": unbroken tubes around the whole outline.

// "Twin Line": the main line and an inner line whose colour swings between slots 1 and 2 twice around the
// outline, travelling with the colour phase.
void styleTwinLine(FxEdge e, Look k) {
    line(e, k.d0, k.hw, k.c0, 1.0);
    line(e, k.d0 + 1.3 * k.unit, 0.8 * k.hw, mix(k.c1, k.c2, tri(2.0 * k.along + uMot.w)), 0.9);
}

// "Sunset Glow": one wide line; with the style's three-slot gradient it runs from slot 2 at the outline's
// start through slot 1 to slot 0 halfway round and back.
void styleSunsetGlow(FxEdge e, Look k) {
    line(e, k.d0 + k.hw, 2.0 * k.hw, k.c0, 1.4);
}
