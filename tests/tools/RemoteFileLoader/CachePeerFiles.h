#pragma once
// The files that both runs of the cache peer program fetch through the disk
// cache (see CacheRunPeer.cpp), and that the test serves.
#include <string>
#include <vector>

#include "tools/RemoteFileLoader/RemoteFileLoader.h"

namespace cachepeer {

struct File {
    std::string id;
    std::string path;  // on the loopback server, query included
    unsigned type;
};

inline const std::vector<File>& files() {
    static const std::vector<File> list = {
        {"lang/hp.en.txt", "/lang/hp.en.txt?ver=3", RemoteFileLoader::kFileTypeText},
        {"art/badge.png", "/art/badge.png", RemoteFileLoader::kFileTypeImage},
        {"data/blob.bin", "/data/blob.bin", RemoteFileLoader::kFileTypeBinary},
        {"cfg.json", "/cfg.json", RemoteFileLoader::kFileTypeJSON},
        // An id that would break a hand-written index or leave the folder.
        {"x' file='../../evil' y='<&>\"", "/lang/odd.txt", RemoteFileLoader::kFileTypeText},
    };
    return list;
}

}  // namespace cachepeer
