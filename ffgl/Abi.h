// Binary contract between an FFGL 2.1 host and a plugin: function codes, constants and the records that cross
// it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace ffgl {

// The pointer-sized value every call takes and returns. Numbers live in the low 32 bits.
union Mixed {
    uint32_t u;
    void* p;
};
static_assert(sizeof(Mixed) == sizeof(void*), "Mixed is exactly pointer-sized");

constexpr uint32_t kSuccess = 0;
constexpr uint32_t kFail = 0xFFFFFFFFu;

enum Code : uint32_t {
    GetInfo = 0,
    InitialiseV1 = 1, // retired: a 2.x plugin answers failure so 1.x-only hosts skip it
    Deinitialise = 2,
    ProcessFrameV1 = 3,
    GetNumParameters = 4,
    GetParameterName = 5,
    GetParameterDefault = 6,
    GetParameterDisplay = 7,
    SetParameter = 8,
    GetParameter = 9,
    GetPluginCaps = 10,
    InstantiateV1 = 11,
    DeinstantiateV1 = 12,
    GetExtendedInfo = 13,
    ProcessFrameCopyV1 = 14,
    GetParameterType = 15,
    GetInputStatus = 16,
    ProcessOpenGL = 17,
    InstantiateGL = 18,
    DeinstantiateGL = 19,
    SetTime = 20,
    Connect = 21,
    Disconnect = 22,
    Resize = 23,
    GetNumParameterElements = 31,
    GetParameterUsage = 32,
    GetPluginShortName = 33,
    InitialiseV2 = 34,
    GetParameterElementName = 35,
    GetParameterElementValue = 36,
    SetParameterElementValue = 37,
    SetBeatInfo = 38,
    SetHostInfo = 39,
    SetSampleRate = 40,
    GetRange = 41,
    GetThumbnail = 42,
    GetNumFileParameterExtensions = 43,
    GetFileParameterExtension = 44,
    GetParameterVisibility = 45,
    GetParameterEvents = 46,
    GetNumElementSeparators = 47,
    GetSeparatorElementIndex = 48,
    EnablePluginCap = 49,
    GetParameterGroup = 50,
    GetParameterDisplayName = 51,
};

enum PluginType : uint32_t { TypeEffect = 0, TypeSource = 1, TypeMixer = 2 };

enum Cap : uint32_t { CapSetTime = 5, CapMinInputs = 10, CapMaxInputs = 11, CapTopLeftTextures = 16 };

enum ParamType : uint32_t {
    TypeBoolean = 0,
    TypeEvent = 1,
    TypeRed = 2,
    TypeGreen = 3,
    TypeBlue = 4,
    TypeXPos = 5,
    TypeYPos = 6,
    TypeStandard = 10,
    TypeOption = 11,
    TypeBuffer = 12,
    TypeInteger = 13,
    TypeFile = 14,
    TypeText = 100,
    TypeHue = 200,
    TypeSaturation = 201,
    TypeBrightness = 202,
    TypeAlpha = 203,
};

enum ParamUsage : uint32_t { UsageStandard = 0, UsageFft = 1 };

// ---- records (natural alignment, no packing: the host's compiler lays them out the same way) ----

struct PluginInfoRecord {
    uint32_t apiMajor;
    uint32_t apiMinor;
    char uniqueId[4]; // not terminated
    char name[16];    // not terminated, zero-padded
    uint32_t type;
};

struct ExtendedInfoRecord {
    uint32_t versionMajor;
    uint32_t versionMinor;
    const char* description;
    const char* about;
    uint32_t extendedDataSize;
    void* extendedData;
};

struct SetParameterRecord {
    uint32_t index;
    Mixed value; // float bits in the low half, or a text pointer for text and file parameters
};

struct ViewportRecord {
    uint32_t x, y, width, height;
};

struct BeatInfoRecord {
    float bpm;
    float barPhase;
};

struct HostInfoRecord {
    const char* name;
    const char* version;
};

struct RangeRecord {
    float min, max;
};

struct RangeQueryRecord {
    uint32_t index;
    RangeRecord range;
};

struct TextureRecord {
    uint32_t width, height;
    uint32_t hardwareWidth, hardwareHeight;
    uint32_t handle;
};

struct ProcessOpenGLRecord {
    uint32_t numInputTextures;
    TextureRecord** inputTextures; // entries may be null
    uint32_t hostFbo;
};

// Used by the element-name, element-value, file-extension and separator queries alike.
struct ElementQueryRecord {
    uint32_t paramIndex;
    uint32_t elementIndex;
};

struct SetElementValueRecord {
    uint32_t paramIndex;
    uint32_t elementIndex;
    Mixed value;
};

struct StringBufferRecord {
    char* address;
    uint32_t maxToWrite;
};

struct StringQueryRecord {
    uint32_t paramIndex;
    StringBufferRecord buffer;
};

struct ThumbnailRecord {
    uint32_t width, height;
    void* pixels;
};

struct ParamEventRecord {
    uint32_t paramIndex;
    uint64_t flags;
};

struct ParamEventsQueryRecord {
    uint32_t numEvents;
    ParamEventRecord* events;
};

#if UINTPTR_MAX == 0xFFFFFFFFFFFFFFFFu
// The 64-bit layouts every FFGL 2 host uses; a padding slip here breaks every host at once.
static_assert(sizeof(PluginInfoRecord) == 32 && offsetof(PluginInfoRecord, type) == 28);
static_assert(sizeof(ExtendedInfoRecord) == 40 && offsetof(ExtendedInfoRecord, about) == 16 &&
              offsetof(ExtendedInfoRecord, extendedData) == 32);
static_assert(sizeof(SetParameterRecord) == 16 && offsetof(SetParameterRecord, value) == 8);
static_assert(sizeof(ViewportRecord) == 16);
static_assert(sizeof(BeatInfoRecord) == 8 && offsetof(BeatInfoRecord, barPhase) == 4);
static_assert(sizeof(HostInfoRecord) == 16);
static_assert(sizeof(RangeQueryRecord) == 12 && offsetof(RangeQueryRecord, range) == 4);
static_assert(sizeof(TextureRecord) == 20 && offsetof(TextureRecord, handle) == 16);
static_assert(sizeof(ProcessOpenGLRecord) == 24 && offsetof(ProcessOpenGLRecord, inputTextures) == 8 &&
              offsetof(ProcessOpenGLRecord, hostFbo) == 16);
static_assert(sizeof(ElementQueryRecord) == 8);
static_assert(sizeof(SetElementValueRecord) == 16 && offsetof(SetElementValueRecord, value) == 8);
static_assert(sizeof(StringBufferRecord) == 16 && offsetof(StringBufferRecord, maxToWrite) == 8);
static_assert(sizeof(StringQueryRecord) == 24 && offsetof(StringQueryRecord, buffer) == 8);
static_assert(sizeof(ThumbnailRecord) == 16 && offsetof(ThumbnailRecord, pixels) == 8);
static_assert(sizeof(ParamEventRecord) == 16 && offsetof(ParamEventRecord, flags) == 8);
static_assert(sizeof(ParamEventsQueryRecord) == 16 && offsetof(ParamEventsQueryRecord, events) == 8);
#endif

// Float values travel as their bit pattern in the low 32 bits.
inline uint32_t floatBits(float f) {
    uint32_t u;
    static_assert(sizeof u == sizeof f);
    std::memcpy(&u, &f, sizeof u);
    return u;
}
inline float bitsFloat(uint32_t u) {
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

} // namespace ffgl
