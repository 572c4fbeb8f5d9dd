// zefhost scan: one stack of pages from a scanner into image files.
//
//   zefhost scan [--device TEXT | --scsi] [--mode lineart|gray|color]
//                [--resolution DPI] [--source flatbed|feeder|duplex]
//                [--page-size NAME] [--compression none|jpeg]
//                [--set NAME=VALUE]... [-o PATTERN] [--format tiff|jpeg|raw]
//                [--tiff-compression none|lzw|deflate] [--sheets N]
//                [--sim-fault FAULT]... [--module PATH]
//
// Without --device it starts a simulated KR-4400 with a full feeder (N
// sheets, default 50; FAULT in the simulator's fault forms) in the process,
// on its network link at a free loopback address, or on the virtual SCSI
// bus with --scsi, and stops it at the end. Each side goes to a file named
// by PATTERN (default out/page-%04d-%s.tif, .jpg or .raw by the format): the
// page number and the side, "front" or "back". A terminal sees a progress
// line; one summary line ends the run. A module's error prints its text and
// ends the command non-zero; the sides already written stay.
#pragma once

#include <string>
#include <vector>

namespace zefhost {

// The arguments after "scan"; answers the program's exit status.
int RunScan(const std::vector<std::string>& args, const std::string& defaultModule);

}  // namespace zefhost
