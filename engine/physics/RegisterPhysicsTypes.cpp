/*
 * Describes the physics components and the ignored-layer list to the reflection registry under
 * fixed text names. Component values are bound to getter and setter pairs, so a value set through
 * reflection takes the same path as one set from code, while the layer list is plain data bound
 * straight to its members.
 */
#include "engine/physics/RegisterPhysicsTypes.h"

#include "engine/data/Reflect.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/LayerCollisionList.h"
#include "engine/physics/Rigidbody2D.h"

namespace engine {

void RegisterPhysicsTypes() {
    ReflectEnum<RigidbodyType2D>("RigidbodyType2D", {{"Dynamic", RigidbodyType2D::Dynamic},
                                                     {"Kinematic", RigidbodyType2D::Kinematic},
                                                     {"Static", RigidbodyType2D::Static}});
    // The offset and trigger flag are described once here; the box and circle colliders refer back
    // to them through their Base entry and add only their own dimension.
    Reflect<Collider2D>("Collider2D")
        .Property("offset", &Collider2D::offset, &Collider2D::SetOffset)
        .Property("isTrigger", &Collider2D::isTrigger, &Collider2D::SetIsTrigger);
    Reflect<BoxCollider2D>("BoxCollider2D")
        .Base<Collider2D>()
        .Property("size", &BoxCollider2D::size, &BoxCollider2D::SetSize);
    Reflect<CircleCollider2D>("CircleCollider2D")
        .Base<Collider2D>()
        .Property("radius", &CircleCollider2D::radius, &CircleCollider2D::SetRadius);
    // The body's index in the world's list is left out: it is meaningful only while that body is
    // in the world.
    Reflect<Rigidbody2D>("Rigidbody2D")
        .Property("bodyType", &Rigidbody2D::bodyType, &Rigidbody2D::SetBodyType)
        .Property("velocity", &Rigidbody2D::velocity, &Rigidbody2D::SetVelocity)
        .Property("angularVelocity", &Rigidbody2D::angularVelocity,
                  &Rigidbody2D::SetAngularVelocity)
        .Property("gravityScale", &Rigidbody2D::gravityScale, &Rigidbody2D::SetGravityScale)
        .Property("freezeRotation", &Rigidbody2D::freezeRotation, &Rigidbody2D::SetFreezeRotation);
    // The element type of the ignore list, described ahead of the list that holds it.
    Reflect<LayerCollisionList::IgnoredPair>("IgnoredLayerPair")
        .Field("layerA", &LayerCollisionList::IgnoredPair::layerA)
        .Field("layerB", &LayerCollisionList::IgnoredPair::layerB);
    Reflect<LayerCollisionList>("LayerCollisions").Field("ignore", &LayerCollisionList::ignore);
}

}  // namespace engine
