// Writes the game's icon (desktop/icon_art.h, the game window's icon too) as PNGs of the sizes the
// desktop's icon theme looks for.
//
// usage: commando_icon OUT_DIR SIZE...   writes OUT_DIR/SIZExSIZE/commando.png for each SIZE
#include <stb_image_write.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "desktop/icon_art.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: commando_icon OUT_DIR SIZE...\n";
        return 2;
    }
    for (int i = 2; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        if (size < 8 || size > 1024) {
            std::cerr << "commando_icon: a size from 8 to 1024, got '" << argv[i] << "'\n";
            return 2;
        }
        const std::string name = std::to_string(size) + "x" + std::to_string(size);
        const std::filesystem::path dir = std::filesystem::path(argv[1]) / name;
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        const std::vector<std::uint8_t> px = commando::desktop::draw_icon(size);
        const std::string file = (dir / "commando.png").string();
        if (!stbi_write_png(file.c_str(), size, size, 4, px.data(), size * 4)) {
            std::cerr << file << ": cannot be written\n";
            return 1;
        }
    }
    return 0;
}
