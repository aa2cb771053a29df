// "Cyber HUD", also drawn for every style value no other branch takes: a chamfered main line, a dimmer
// notched inner line, and on the main line a filled bar from 0.9 to 1.5 corner sizes from each corner.
void styleCyberHud(FxEdge e) {
    float ca = cAlong(e, D0);
    float b0 = 0.9 * cz;
    float b1 = 1.5 * cz;
    neon(abs(sdCham(e, 0.6 * cz) - D0), hw, c0, 1.0);
    neon(abs(sdNotch(e, 0.35 * cz) - (D0 + 1.5 * u)), 0.5 * hw, 0.7 * c0, 0.5);
    shape(sdBox(vec2(ca - 0.5 * (b0 + b1), e.d - D0), vec2(0.5 * (b1 - b0), 1.8 * hw)), c1, 0.9);
}
