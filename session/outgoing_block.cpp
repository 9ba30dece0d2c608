#include "session/outgoing_block.h"

#include "protocol/block_codec.h"

OutgoingBlock MakeClientBlock(std::string_view content) {
    OutgoingBlock block;
    const std::string packed = PackBlock(content);
    block.text = EncodeText(packed);
    block.header = "212 " + std::to_string(content.size()) + ":" + std::to_string(packed.size()) + ":" +
                   std::to_string(block.text.size());
    return block;
}
