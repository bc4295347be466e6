// The page's files as the server hands them out: a request's path mapped to
// a regular file inside the page's folder and nowhere else, with its type.
#pragma once

#include <string>
#include <string_view>

namespace server {

struct PageFile {
  int status = 404;  // 200, 400 or 404
  std::string contentType;
  std::string body;
};

class PageFolder {
 public:
  // False with the system's reason if `folder` is not a readable folder.
  bool open(const std::string& folder, std::string& error);
  const std::string& root() const { return root_; }

  // The file a request target names ("/", "/korvelan.wasm?v=2"). A path
  // outside the folder, through a link out of it, a hidden name, a folder or
  // anything but a regular file is not found.
  PageFile get(std::string_view target) const;

 private:
  std::string root_;  // the folder's real path
};

// The Content-Type for a file's name, by its extension.
std::string contentTypeOf(std::string_view name);

}  // namespace server
