// The 2D layer's renderer: Dear ImGui's draw lists drawn by two programs, one that reads the texture
// for text and the baked looks, and one for the shapes, which ImGui draws at its white texel, that
// skips the lookup: a software OpenGL pays for every texel it reads, and the shapes (the red edge of a
// hit taken, the markers, bars) cover the most pixels. The white texel times a colour is that colour,
// so the pictures are the stock renderer's. The font texture is still the stock back end's.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct ImDrawData;
struct ImDrawList;

namespace commando::desktop {

class UiRenderer {
  public:
    // Needs the window's GL context; false with `error` when the programs do not build.
    bool init(std::string& error);
    void shutdown();
    // Draws a frame's lists over what is on screen (between ImGui::Render and the swap).
    void draw(const ImDrawData* data);

  private:
    struct Program {
        unsigned id = 0;
        int proj = -1, texture = -1;
    };
    void setup(const ImDrawData* data, int fb_width, int fb_height);
    // The frame's lists into the buffers, one after another.
    void upload(const ImDrawData* data);
    // `list` whose vertices and indices start at those of the buffers.
    void draw_list(const ImDrawList& list, const ImDrawData* data, int fb_width, int fb_height,
                   std::size_t first_vertex, std::size_t first_index);

    Program textured_, plain_;
    unsigned vao_ = 0, vbo_ = 0, ibo_ = 0;
    std::size_t vbo_bytes_ = 0, ibo_bytes_ = 0;  // what the buffers' stores hold
    float proj_[16] = {};
    const Program* bound_ = nullptr;
};

}  // namespace commando::desktop
