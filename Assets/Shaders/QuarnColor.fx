// The engine's default effect: a textured, tinted mesh whose texture
// coordinates go through uvTransform, lit by up to 100 lights.

@shared
uniform mat4 gWorld;
uniform mat4 gWorldViewProj;
uniform mat4 gWorldInvTranspose;
uniform vec3 gEyePosW;
uniform mat4 uvTransform;
uniform vec4 tintColor;
uniform sampler2D diffuseTexture;

uniform vec4 gGlobalAmbient;
// Lights of type 0, 1 and 2, then the number of records that count.
uniform ivec4 gNumLights;

// The engine's 80-byte light records, five texels each: ambient; diffuse;
// position and range; direction and spot; attenuation and type (an int's
// bits). Declared as plain texels rather than an array of structs: the driver
// then reflects one uniform instead of eight hundred when the effect is made.
layout(std140) uniform LightBlock
{
  vec4 gLightComponents[500];
};

@vertex VS
in vec3 POSITION;
in vec4 COLOR;
in vec2 TEXCOORD_ONE;
in vec3 NORMAL;

out vec3 vPosW;
out vec3 vNormalW;
// The vertex colour times the draw's tint, doubled: a tint of 0.5 leaves the
// texture's colours as they are. One value to interpolate instead of a vertex
// colour and a tint to multiply on every pixel.
out vec4 vColor;
out vec2 vTex;

void main()
{
  vec4 p = vec4(POSITION, 1.0);
  vPosW = (p * gWorld).xyz;
  vNormalW = (vec4(NORMAL, 0.0) * gWorldInvTranspose).xyz;
  vColor = COLOR * vec4(tintColor.rgb * 2.0, tintColor.a);
  vTex = (vec4(TEXCOORD_ONE, 0.0, 1.0) * uvTransform).xy;
  gl_Position = p * gWorldViewProj;
}

@fragment PS
in vec3 vPosW;
in vec3 vNormalW;
in vec4 vColor;
in vec2 vTex;

out vec4 fragColor;

// Light reaching a point from record i: directional lights everywhere, point
// and spot lights inside their range, fading by the attenuation factors.
vec3 LightAt(int i, vec3 pos)
{
  vec4 ambient = gLightComponents[i * 5];
  vec4 diffuse = gLightComponents[i * 5 + 1];
  vec4 positionRange = gLightComponents[i * 5 + 2];
  vec4 directionSpot = gLightComponents[i * 5 + 3];
  vec4 attType = gLightComponents[i * 5 + 4];
  int type = floatBitsToInt(attType.w);
  vec3 light = ambient.rgb;
  if (type == 0)
    return light + diffuse.rgb;
  vec3 toLight = positionRange.xyz - pos;
  float d = length(toLight);
  if (d >= positionRange.w)
    return light;
  float att = 1.0 / max(attType.x + attType.y * d + attType.z * d * d, 1.0);
  if (type == 2)
  {
    vec3 dir = d > 0.0 ? toLight / d : vec3(0.0, 0.0, -1.0);
    att *= pow(max(dot(-dir, normalize(directionSpot.xyz)), 0.0), directionSpot.w);
  }
  return light + diffuse.rgb * att;
}

void main()
{
  vec4 tex = texture(diffuseTexture, vTex);
  vec3 light = gGlobalAmbient.rgb;
  int count = min(gNumLights.w, 100);
  for (int i = 0; i < count; ++i)
    light += LightAt(i, vPosW);
  fragColor = vec4(tex.rgb * vColor.rgb * light, tex.a * vColor.a);
}

@sampler diffuseTexture filter=linear address=wrap
// What changes from one sprite to the next: sprites that share everything
// else are drawn together.
@perdraw gWorld gWorldViewProj gWorldInvTranspose uvTransform tintColor
// A frame without lights in reach compiles the light loop away.
@specialize gNumLights

@technique Color
@pass P0 vertex=VS fragment=PS cull=none fill=solid
