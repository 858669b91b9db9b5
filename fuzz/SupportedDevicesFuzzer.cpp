// A supported-device table file (the factory's or the person's): whatever it holds, only the
// identities of rows change; each row keeps its product, role and partner.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "hid/SupportedDeviceFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto& builtIn = marlo::hid::BuiltInSupportedDevices();
    std::vector<std::string> notices;
    const auto table = marlo::hid::SupportedDeviceFile::Apply(
        builtIn, std::string_view(reinterpret_cast<const char*>(data), size), notices);
    for (size_t i = 0; i < table.size(); ++i) {
        if (table[i].productCode != builtIn[i].productCode ||
            table[i].collectionRole != builtIn[i].collectionRole ||
            table[i].hasPartner != builtIn[i].hasPartner ||
            table[i].partnerIndex != builtIn[i].partnerIndex || table[i].attached != 0 ||
            !table[i].devicePath.empty() || table[i].collectionNumber > 255 ||
            table[i].interfaceNumber > 255) {
            std::abort();
        }
    }
    return 0;
}
