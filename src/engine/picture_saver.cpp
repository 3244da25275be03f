/*
 * Turns the pictures requested during a frame into saved files once that frame is drawn. The
 * platform is offered each request first; those it declines share one grab of the frame and become
 * urgent jobs that encode and write. Their results return through deliver(), which traces them and
 * calls done. The jobs hold a pointer to the saver, so it must outlive them.
 */
#include "engine/picture_saver.hpp"

#include <memory>
#include <mutex>
#include <optional>

#include "engine/cpu_time.hpp"
#include "platform/png_codec.hpp"

namespace eng {

void PictureSaver::report(const SaveResult& result, const std::string& folder, const std::string& stem,
                          std::size_t bytes) {
  if (result.ok) trace_.emit("file", {{"path", result.path}, {"bytes", bytes}});
  else trace_.emit("file_error", {{"path", folder + "/" + stem + ".png"}, {"error", result.error}});
}

double PictureSaver::take(const std::string& folder) {
  // The frame's own drawing is not the picture's cost.
  platform_.flush_drawing();
  const double start = thread_cpu_ms();
  // A platform that keeps pictures its own way (the browser's download or share) takes them here.
  std::erase_if(requests_, [this](Request& request) {
    // True means the platform took the picture and the request is erased; false keeps it for the
    // jobs below, so done is copied here, not moved.
    return platform_.save_picture(request.stem + ".png", [this, done = request.done](
                                                             const plat::Platform::PictureSaved& saved) {
      if (saved.ok) trace_.emit("file", {{"path", saved.path}, {"bytes", saved.bytes}});
      else trace_.emit("file_error", {{"path", saved.path}, {"error", saved.error}});
      if (done) done(SaveResult{saved.ok, saved.path, saved.error});
    });
  });
  if (requests_.empty()) return thread_cpu_ms() - start;
  // One copy of the frame on this thread; packing, encoding and writing on the background one.
  auto grab = std::make_shared<std::function<plat::ImageRgb()>>(platform_.grab_pixels());
  auto image = std::make_shared<std::optional<plat::ImageRgb>>();
  auto once = std::make_shared<std::once_flag>();
  for (Request& request : std::exchange(requests_, {})) {
    jobs_.post(
        [this, grab, image, once, folder, stem = request.stem, done = std::move(request.done), ops = file_ops] {
          // Whichever job gets here first fetches the image and the others wait for it: three
          // requests cost one fetch and three encodes.
          std::call_once(*once, [&] { *image = (*grab)(); });
          const std::vector<std::uint8_t> png = plat::encode_png(**image);
          SaveResult result;
          if (png.empty()) result.error = "encode: the image could not be encoded as PNG";
          else result = save_new_file(folder, stem, ".png", png, ops);
          // Handed back rather than run here, so the trace and done are used on the thread that
          // calls deliver().
          return JobRunner::Then([this, result, folder, stem, done, bytes = png.size()] {
            report(result, folder, stem, bytes);
            if (done) done(result);
          });
        },
        JobRunner::Priority::urgent);
  }
  return thread_cpu_ms() - start;
}

}  // namespace eng
