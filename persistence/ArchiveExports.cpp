#include "persistence/ArchiveExports.h"

// The archive kinds come first: each export below instantiates the pointer
// serializers of every archive kind already included.
#include <boost/archive/xml_iarchive.hpp>
#include "persistence/CheckedXmlIArchive.h"
#include <boost/archive/xml_oarchive.hpp>
#include <boost/serialization/export.hpp>

#include "persistence/SettingsArchives.h"
#include "persistence/schema/AssetArchive.h"
#include "persistence/schema/CBackgroundArchive.h"
#include "persistence/schema/CCameraArchive.h"
#include "persistence/schema/CLightArchive.h"
#include "persistence/schema/CMeshRendererArchive.h"
#include "persistence/schema/CParticleEmitterArchive.h"
#include "persistence/schema/CPhysicsArchive.h"
#include "persistence/schema/CScriptArchive.h"
#include "persistence/schema/CSoundArchive.h"
#include "persistence/schema/CStateMachineControllerArchive.h"
#include "persistence/schema/CTextureAnimationArchive.h"
#include "persistence/schema/MaterialArchive.h"
#include "persistence/schema/MeshArchive.h"

// The component classes, each under its class name.
BOOST_CLASS_EXPORT_IMPLEMENT(CMeshRenderer)
BOOST_CLASS_EXPORT_IMPLEMENT(CCamera)
BOOST_CLASS_EXPORT_IMPLEMENT(CScript)
BOOST_CLASS_EXPORT_IMPLEMENT(CSound)
BOOST_CLASS_EXPORT_IMPLEMENT(CBackground)
BOOST_CLASS_EXPORT_IMPLEMENT(CFontRenderer)
BOOST_CLASS_EXPORT_IMPLEMENT(CStateMachineController)
BOOST_CLASS_EXPORT_IMPLEMENT(CPhysics)
BOOST_CLASS_EXPORT_IMPLEMENT(CParticleEmitter)
BOOST_CLASS_EXPORT_IMPLEMENT(CTextureAnimation)
BOOST_CLASS_EXPORT_IMPLEMENT(CLight)
BOOST_CLASS_EXPORT_IMPLEMENT(CParticleRenderer)

// The one settings object.
BOOST_CLASS_EXPORT_IMPLEMENT(InputManager)

// The collision shapes, assets and material nodes.
BOOST_CLASS_EXPORT_IMPLEMENT(Box)
BOOST_CLASS_EXPORT_IMPLEMENT(Circle)
BOOST_CLASS_EXPORT_IMPLEMENT(OBB)
BOOST_CLASS_EXPORT_IMPLEMENT(DiffuseMat)
BOOST_CLASS_EXPORT_IMPLEMENT(Mesh)
BOOST_CLASS_EXPORT_IMPLEMENT(Texture2D)
BOOST_CLASS_EXPORT_IMPLEMENT(UVTransformNode)
BOOST_CLASS_EXPORT_IMPLEMENT(ColorNode)
BOOST_CLASS_EXPORT_IMPLEMENT(TextureNode)
BOOST_CLASS_EXPORT_IMPLEMENT(ShaderNode)

void RegisterArchiveExports()
{
  // The registrations are the static objects of this file; nothing to run.
}
