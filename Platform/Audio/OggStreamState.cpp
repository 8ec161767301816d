/*
 * Forwards to libogg for one logical stream: pages go in through pageIn(), then packetOut() gives
 * the packets they complete, until it returns 0.
 */
#include "Platform/Audio/OggStreamState.h"

namespace hv {

OggStreamState::OggStreamState(int serialNumber) { ogg_stream_init(&state_, serialNumber); }

OggStreamState::~OggStreamState() { ogg_stream_clear(&state_); }

bool OggStreamState::pageIn(ogg_page& page) { return ogg_stream_pagein(&state_, &page) == 0; }

int OggStreamState::packetOut(ogg_packet& packet) { return ogg_stream_packetout(&state_, &packet); }

bool OggStreamState::isAtEnd() { return ogg_stream_eos(&state_) != 0; }

// Keeps the serial number, so pages of the same stream are still accepted.
void OggStreamState::reset() { ogg_stream_reset(&state_); }

bool OggStreamState::beginsStream(const ogg_page& page) { return ogg_page_bos(&page) != 0; }

int OggStreamState::serialNumberOf(const ogg_page& page) { return ogg_page_serialno(&page); }

}  // namespace hv
