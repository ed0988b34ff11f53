struct Light {
  float3 direction;  // Towards the light, and of length 1.
  float3 colour;
};

float3 ambient = {0.20, 0.22, 0.28};
float shininess = 48;

float3 BlinnPhong(Light light, float3 albedo, float3 normal, float3 toEye) {
  float diffuse = saturate(dot(normal, light.direction));
  float specular = pow(saturate(dot(normal, normalize(light.direction + toEye))), shininess);
  return albedo * (ambient + light.colour * diffuse) + light.colour * specular * 0.6;
}
