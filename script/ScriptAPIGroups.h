#pragma once
// The groups of the engine interface for scripts, one function each, called
// by RegisterEngineAPI in its fixed order (later declarations name earlier types).

class ScriptAPIRegistrar;

// Types: the engine reference types beyond the components, with the casts
// of the collision record and the particle.
void RegisterEngineAPITypes(ScriptAPIRegistrar& r);

// Global function groups.
void RegisterAudioExtAPI(ScriptAPIRegistrar& r);
void RegisterObjectHelperAPI(ScriptAPIRegistrar& r);
void RegisterEngineExtAPI(ScriptAPIRegistrar& r);
void RegisterFrameControllerAPI(ScriptAPIRegistrar& r);
void RegisterNoneAPI(ScriptAPIRegistrar& r);
void RegisterInputAPI(ScriptAPIRegistrar& r);
void RegisterObjectFactoryAPI(ScriptAPIRegistrar& r);
void RegisterPhysicEngineAPI(ScriptAPIRegistrar& r);
void RegisterRendererAPI(ScriptAPIRegistrar& r);
void RegisterRendererExtAPI(ScriptAPIRegistrar& r);
void RegisterScriptExtensionsAPI(ScriptAPIRegistrar& r);
void RegisterStateSerializerAPI(ScriptAPIRegistrar& r);

// Members of objects, components and their companion types.
void RegisterCCameraAPI(ScriptAPIRegistrar& r);
void RegisterCMeshRendererAPI(ScriptAPIRegistrar& r);
void RegisterCollisionDataAPI(ScriptAPIRegistrar& r);
void RegisterShapeTypeAPI(ScriptAPIRegistrar& r);
void RegisterComponentAPI(ScriptAPIRegistrar& r);
void RegisterParticleAPI(ScriptAPIRegistrar& r);
void RegisterCPhysicsAPI(ScriptAPIRegistrar& r);
void RegisterCSoundAPI(ScriptAPIRegistrar& r);
void RegisterQuarnStateAPI(ScriptAPIRegistrar& r);
void RegisterCStateMachineControllerAPI(ScriptAPIRegistrar& r);
void RegisterCTextureAnimationAPI(ScriptAPIRegistrar& r);
void RegisterCTransformAPI(ScriptAPIRegistrar& r);
void RegisterGameObjectAPI(ScriptAPIRegistrar& r);
void RegisterMaterialAPI(ScriptAPIRegistrar& r);

// Casts between Component and each component type.
void RegisterComponentCasts(ScriptAPIRegistrar& r);
