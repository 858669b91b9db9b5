#include "sdk/SdkControllerData.h"

#include "sdk/SdkReader.h"
#include "sdk/SdkWriter.h"

namespace marlo::sdk {

namespace {

void WriteMode(SdkWriter& w, const SdkMode& m, uint32_t version) {
    w.String(m.name);
    w.I32(m.value);
    w.U32(m.flags);
    w.U32(m.speedMin);
    w.U32(m.speedMax);
    if (version >= 3) {
        w.U32(m.brightnessMin);
        w.U32(m.brightnessMax);
    }
    w.U32(m.coloursMin);
    w.U32(m.coloursMax);
    w.U32(m.speed);
    if (version >= 3) {
        w.U32(m.brightness);
    }
    w.U32(m.direction);
    w.U32(m.colourMode);
    w.U16(static_cast<uint16_t>(m.colours.size()));
    for (const SdkColour& c : m.colours) {
        w.Colour(c.red, c.green, c.blue);
    }
}

void WriteZone(SdkWriter& w, const SdkZone& z, uint32_t version) {
    w.String(z.name);
    w.I32(z.type);
    w.U32(z.ledCount);  // the fewest LEDs: zones are not resized
    w.U32(z.ledCount);  // the most
    w.U32(z.ledCount);
    const bool matrix = z.matrixHeight > 0 && z.matrixWidth > 0 &&
                        z.matrix.size() == size_t{z.matrixHeight} * z.matrixWidth;
    if (matrix) {
        w.U16(static_cast<uint16_t>(8 + 4 * z.matrix.size()));
        w.U32(z.matrixHeight);
        w.U32(z.matrixWidth);
        for (const uint32_t cell : z.matrix) {
            w.U32(cell);
        }
    } else {
        w.U16(0);
    }
    if (version >= 4) {
        w.U16(0);  // no segments
    }
}

}  // namespace

std::string SdkControllerData::Serialize(uint32_t protocolVersion) const {
    SdkWriter w;
    w.U32(0);  // the size, written at the end
    w.I32(type);
    w.String(name);
    if (protocolVersion >= 1) {
        w.String(vendor);
    }
    w.String(description);
    w.String(version);
    w.String(serial);
    w.String(location);
    w.U16(static_cast<uint16_t>(modes.size()));
    w.I32(activeMode);
    for (const SdkMode& m : modes) {
        WriteMode(w, m, protocolVersion);
    }
    w.U16(static_cast<uint16_t>(zones.size()));
    for (const SdkZone& z : zones) {
        WriteZone(w, z, protocolVersion);
    }
    w.U16(static_cast<uint16_t>(leds.size()));
    for (const SdkLed& led : leds) {
        w.String(led.name);
        w.U32(led.value);
    }
    w.U16(static_cast<uint16_t>(colours.size()));
    for (const SdkColour& c : colours) {
        w.Colour(c.red, c.green, c.blue);
    }
    w.PatchU32(0, static_cast<uint32_t>(w.size()));
    return w.Take();
}

std::optional<SdkModeUpdate> SdkModeUpdate::Parse(std::string_view body, uint32_t version) {
    SdkReader r(body);
    uint32_t size = 0;
    SdkModeUpdate update;
    SdkMode& m = update.mode;
    bool ok = r.U32(size) && size == body.size() && r.U32(update.index) && r.String(m.name) &&
              r.I32(m.value) && r.U32(m.flags) && r.U32(m.speedMin) && r.U32(m.speedMax);
    if (ok && version >= 3) {
        ok = r.U32(m.brightnessMin) && r.U32(m.brightnessMax);
    }
    ok = ok && r.U32(m.coloursMin) && r.U32(m.coloursMax) && r.U32(m.speed);
    if (ok && version >= 3) {
        ok = r.U32(m.brightness);
    }
    uint16_t count = 0;
    ok = ok && r.U32(m.direction) && r.U32(m.colourMode) && r.U16(count) &&
         r.left() == size_t{count} * 4;
    if (!ok) {
        return std::nullopt;
    }
    m.colours.resize(count);
    for (SdkColour& c : m.colours) {
        r.Colour(c.red, c.green, c.blue);
    }
    return update;
}

}  // namespace marlo::sdk
