// Branches of the styles from "Marquee" to "Neon Stripes" that are not drawn in their own look yet: each
// draws "Cyber HUD" until its body lands.
void styleMarquee(FxEdge e) { styleCyberHud(e); }      // 14
void styleSunsetGlow(FxEdge e) { styleCyberHud(e); }   // 15
void styleLedSegments(FxEdge e) { styleCyberHud(e); }  // 18
void styleEqualizer(FxEdge e) { styleCyberHud(e); }    // 19
void styleHelix(FxEdge e) { styleCyberHud(e); }        // 20
void styleLiquidWave(FxEdge e) { styleCyberHud(e); }   // 21
void styleCyberCorners(FxEdge e) { styleCyberHud(e); } // 22
void styleOctagon(FxEdge e) { styleCyberHud(e); }      // 23
void styleTarget(FxEdge e) { styleCyberHud(e); }       // 24
void stylePinkCorners(FxEdge e) { styleCyberHud(e); }  // 25
