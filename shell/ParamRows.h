// Row numbers of the parameter table, by which the rest of the plugin reads values from the ParamStore.
#pragma once

namespace fx::row {

// Gives each parameter row a fixed index, which `ParamStore` uses directly on its descriptor table
// and value arrays, so these numbers must match the order of that table. They are not host
// indexes: a colour row becomes four host parameters, and `ParamStore::firstHost` translates.
constexpr int Slices = 0;
constexpr int Screen = 1;
constexpr int SliceFrom = 2;
constexpr int SliceTo = 3;
constexpr int NameFilter = 4;
constexpr int GridColumns = 5;
constexpr int GridRows = 6;
constexpr int GridGap = 7;
constexpr int PresetFile = 8;
// Read through `consumeEvent`, which reports a press once, and not through `value`.
constexpr int ReloadSlices = 9;
constexpr int Style = 10;
constexpr int Colors = 11;
constexpr int ColorA = 12;
constexpr int ColorB = 13;
constexpr int Size = 14;
constexpr int Thickness = 15;
constexpr int Inset = 16;
constexpr int CornerSize = 17;
constexpr int EffectHeight = 18;
constexpr int Detail = 19;
constexpr int Speed = 20;
constexpr int BpmSync = 21;
constexpr int AnimationSpeed = 22;
constexpr int Energy = 23;
constexpr int Flicker = 24;
constexpr int ColorSpeed = 25;
constexpr int AudioReact = 26;
constexpr int Reveal = 27;
constexpr int RevealMode = 28;
constexpr int IntroOnStart = 29;
constexpr int IntroTime = 30;
constexpr int CenterMark = 31;
constexpr int CenterSize = 32;
constexpr int Glow = 33;
constexpr int GlowSize = 34;
constexpr int HotCore = 35;
constexpr int Brightness = 36;
constexpr int FxOpacity = 37;
constexpr int JoinBorders = 38;
constexpr int CornerRadius = 39;
constexpr int FrameOnly = 40;
constexpr int SourceMix = 41;

// One past the last row, 41; a row added at the end raises it too.
constexpr int Count = 42;

} // namespace fx::row
