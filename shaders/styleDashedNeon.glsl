// "Dashed Neon": one dashed tube on the main line whose dashes march with the phase. Each dash's core is 2h
// periods long, so with its round caps a dash covers 0.62 of a period whatever the thickness, until h
// reaches its floor.
void styleDashedNeon(FxEdge e) {
    float pp = fxPeriodPx(e.kp, e.kc, D0);
    float h = max(0.31 - hw / max(pp, 1.0), 0.04);
    neon(fxDashDist(e, D0, D0, ph, h), hw, c0, 1.0);
}
