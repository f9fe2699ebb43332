// SPDX-License-Identifier: MIT
#include "tools/lpt2pdf/pdf_output.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <memory>
#include <string>

namespace lpt2pdf {

namespace {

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

constexpr double kMeasureSizePt = 100;

}  // namespace

MeasureText CairoMeasure() {
  auto fonts = std::make_shared<Fonts>();
  auto surface = std::shared_ptr<cairo_surface_t>(cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1),
                                                  CairoDeleter{});
  auto cr = std::shared_ptr<cairo_t>(cairo_create(surface.get()), CairoDeleter{});
  return [fonts, surface, cr](FontKind font, std::string_view utf8) {
    const std::string text(utf8);
    fonts->Select(cr.get(), font, kMeasureSizePt);
    cairo_text_extents_t extents{};
    cairo_text_extents(cr.get(), text.c_str(), &extents);
    return extents.x_advance / kMeasureSizePt;
  };
}

PdfResult WritePdf(const std::vector<Page>& pages, const PageGeometry& geometry,
                   const std::filesystem::path& output, std::string_view title) {
  PdfResult result;
  Surface surface(cairo_pdf_surface_create(output.c_str(), geometry.width_pt, geometry.height_pt));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
    result.error = cairo_status_to_string(cairo_surface_status(surface.get()));
    return result;
  }
  const std::string title_text(title);
  cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, title_text.c_str());
  cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, "lpt2pdf");

  const Fonts fonts;
  Context cr(cairo_create(surface.get()));
  cairo_set_source_rgb(cr.get(), 0, 0, 0);
  for (const auto& page : pages) {
    for (const auto& text : page.texts) {
      fonts.Select(cr.get(), text.font, text.size_pt);
      cairo_move_to(cr.get(), text.x_pt, text.baseline_pt);
      cairo_show_text(cr.get(), text.utf8.c_str());
    }
    cairo_show_page(cr.get());
    ++result.pages;
  }
  const cairo_status_t drawn = cairo_status(cr.get());
  cr.reset();
  cairo_surface_finish(surface.get());
  const cairo_status_t written = cairo_surface_status(surface.get());
  if (drawn != CAIRO_STATUS_SUCCESS || written != CAIRO_STATUS_SUCCESS) {
    result.error = cairo_status_to_string(drawn != CAIRO_STATUS_SUCCESS ? drawn : written);
  }
  return result;
}

void ReleaseFontCaches() {
  cairo_debug_reset_static_data();
  FcFini();
}

}  // namespace lpt2pdf
