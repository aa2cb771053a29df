// Branches of the styles from "Electric" to "Gradient Brackets" that are not drawn in their own look yet:
// each draws "Cyber HUD" until its body lands.
void styleElectricity(FxEdge e) { styleCyberHud(e); }    // 1 "Electric", 4 "Plasma", 16 "Ice Lightning"
void styleFire(FxEdge e) { styleCyberHud(e); }           // 2 "Fire", 3 "Inferno", 17 "Rainbow Fire"
void styleNeonCorners(FxEdge e) { styleCyberHud(e); }    // 5
void styleTwinLine(FxEdge e) { styleCyberHud(e); }       // 6
void styleBrackets(FxEdge e) { styleCyberHud(e); }       // 7
void styleHudNotch(FxEdge e) { styleCyberHud(e); }       // 8
void styleStripes(FxEdge e) { styleCyberHud(e); }        // 9 "Hazard", 26 "Neon Stripes"
void styleTech(FxEdge e) { styleCyberHud(e); }           // 10
void styleChamferDouble(FxEdge e) { styleCyberHud(e); }  // 11
void styleCircuit(FxEdge e) { styleCyberHud(e); }        // 12
void styleGradientBrackets(FxEdge e) { styleCyberHud(e); } // 13
