// SPDX-License-Identifier: MIT
#include "tools/lpt2pdf/pdf_output.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "tools/common/temp_file.h"

namespace lpt2pdf {

namespace {

// Draws laid-out pages through cairo into a PDF stream and measures text with the same font setup.
// Fonts serves both paths: CairoMeasure selects a face on a tiny image surface and returns widths
// per point of size, and AddPage selects the same faces on the PDF surface, so the layout's widths
// hold in the drawing. PDF bytes leave through WriteToFd, which finds the descriptor and keeps the
// first errno in the State it gets as closure. No page can be added after Finish, which destroys
// the drawing context.
struct CairoDeleter {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
  void operator()(cairo_font_face_t* face) const { cairo_font_face_destroy(face); }
  void operator()(cairo_font_options_t* options) const { cairo_font_options_destroy(options); }
};
using Context = std::unique_ptr<cairo_t, CairoDeleter>;
using Surface = std::unique_ptr<cairo_surface_t, CairoDeleter>;
using FontFace = std::unique_ptr<cairo_font_face_t, CairoDeleter>;
using FontOptions = std::unique_ptr<cairo_font_options_t, CairoDeleter>;

// Both faces, and unhinted metrics so that measuring and drawing agree on every surface.
class Fonts {
 public:
  Fonts()
      : text_(cairo_toy_font_face_create(kTextFontFamily, CAIRO_FONT_SLANT_NORMAL,
                                         CAIRO_FONT_WEIGHT_NORMAL)),
        heading_(cairo_toy_font_face_create(kHeadingFontFamily, CAIRO_FONT_SLANT_NORMAL,
                                            CAIRO_FONT_WEIGHT_BOLD)),
        options_(cairo_font_options_create()) {
    // Hinted metrics round advances to whole device units, so widths would vary with the surface
    // and not scale evenly with the size.
    cairo_font_options_set_hint_metrics(options_.get(), CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options_.get(), CAIRO_HINT_STYLE_NONE);
  }

  void Select(cairo_t* cr, FontKind font, double size_pt) const {
    cairo_set_font_face(cr, font == FontKind::kHeading ? heading_.get() : text_.get());
    cairo_set_font_size(cr, size_pt);
    cairo_set_font_options(cr, options_.get());
  }

 private:
  FontFace text_;
  FontFace heading_;
  FontOptions options_;
};

// Measured at this size and divided by it again: an advance of 60.2 becomes 0.602 per point, or
// 7.224 at 12 points.
constexpr double kMeasureSizePt = 100;

}  // namespace

MeasureText CairoMeasure() {
  auto fonts = std::make_shared<Fonts>();
  auto surface = std::shared_ptr<cairo_surface_t>(cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1),
                                                  CairoDeleter{});
  auto cr = std::shared_ptr<cairo_t>(cairo_create(surface.get()), CairoDeleter{});
  return [fonts, surface, cr](FontKind font, std::string_view utf8) {
    // A string_view need not end in a zero byte, which cairo's C string does need.
    const std::string text(utf8);
    fonts->Select(cr.get(), font, kMeasureSizePt);
    cairo_text_extents_t extents{};
    cairo_text_extents(cr.get(), text.c_str(), &extents);
    // The advance, unlike the inked width, counts spaces and the gaps beside the glyphs.
    return extents.x_advance / kMeasureSizePt;
  };
}

// Members are destroyed in reverse order: the context before its surface, and both before the
// fields WriteToFd uses.
struct PdfWriter::State {
  int fd = -1;
  int write_errno = 0;
  int pages = 0;
  bool finished = false;
  Fonts fonts;
  Surface surface;
  Context cr;
};

namespace {

// Refuses further data after a failure, so the errno of the first one is kept.
cairo_status_t WriteToFd(void* closure, const unsigned char* data, unsigned int length) {
  auto* state = static_cast<PdfWriter::State*>(closure);
  if (state->write_errno != 0) return CAIRO_STATUS_WRITE_ERROR;
  if (!tool_files::WriteAll(state->fd, reinterpret_cast<const char*>(data), length)) {
    state->write_errno = errno;
    return CAIRO_STATUS_WRITE_ERROR;
  }
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

PdfWriter::PdfWriter(int fd, const PageGeometry& geometry, std::string_view title)
    : state_(std::make_unique<State>()) {
  state_->fd = fd;
  // The State lives on the heap, so the closure pointer stays valid for as long as the surface can
  // write.
  state_->surface.reset(cairo_pdf_surface_create_for_stream(WriteToFd, state_.get(),
                                                            geometry.width_pt, geometry.height_pt));
  const std::string title_text(title);
  cairo_pdf_surface_set_metadata(state_->surface.get(), CAIRO_PDF_METADATA_TITLE,
                                 title_text.c_str());
  cairo_pdf_surface_set_metadata(state_->surface.get(), CAIRO_PDF_METADATA_CREATOR, "lpt2pdf");
  state_->cr.reset(cairo_create(state_->surface.get()));
  cairo_set_source_rgb(state_->cr.get(), 0, 0, 0);
}

PdfWriter::~PdfWriter() {
  // Completes a file the caller left open; the result is lost here, so whoever needs the error
  // calls Finish.
  if (!state_->finished) Finish();
}

void PdfWriter::AddPage(const Page& page) {
  cairo_t* cr = state_->cr.get();
  for (const auto& text : page.texts) {
    state_->fonts.Select(cr, text.font, text.size_pt);
    cairo_move_to(cr, text.x_pt, text.baseline_pt);
    cairo_show_text(cr, text.utf8.c_str());
  }
  cairo_show_page(cr);
  ++state_->pages;
}

PdfResult PdfWriter::Finish() {
  PdfResult result;
  result.pages = state_->pages;
  if (state_->finished) return result;
  state_->finished = true;
  // Drawing errors are kept in the context and have to be read before it is released.
  const cairo_status_t drawn = cairo_status(state_->cr.get());
  state_->cr.reset();
  // Finishing writes out the rest of the PDF through WriteToFd, so the write status is final after
  // this call.
  cairo_surface_finish(state_->surface.get());
  const cairo_status_t written = cairo_surface_status(state_->surface.get());
  state_->surface.reset();
  // The saved errno comes first because it names the cause, where cairo reports just a write
  // error.
  if (state_->write_errno != 0) {
    result.error = std::strerror(state_->write_errno);
  } else if (drawn != CAIRO_STATUS_SUCCESS || written != CAIRO_STATUS_SUCCESS) {
    result.error = cairo_status_to_string(drawn != CAIRO_STATUS_SUCCESS ? drawn : written);
  }
  return result;
}

void ReleaseFontCaches() {
  // cairo's caches can hold fontconfig objects, so they are emptied before fontconfig shuts down.
  cairo_debug_reset_static_data();
  FcFini();
}

}  // namespace lpt2pdf
