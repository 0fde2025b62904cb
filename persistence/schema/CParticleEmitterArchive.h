#pragma once
// Archive bodies of the particle emitter and the particle renderer. The
// emitter's element list still carries members only its older versions hold.

#include "persistence/schema/ArchiveCommon.h"
#include "render/CParticleEmitter.h"
#include "render/CParticleRenderer.h"

template <class Archive>
void serialize(Archive& ar, CParticleEmitter& emitter, const unsigned int version);
template <class Archive>
void serialize(Archive& ar, CParticleRenderer& renderer, const unsigned int version);

BOOST_CLASS_VERSION(CParticleEmitter, 3)
BOOST_CLASS_VERSION(CParticleRenderer, 1)
BOOST_CLASS_EXPORT_KEY(CParticleEmitter)
BOOST_CLASS_EXPORT_KEY(CParticleRenderer)
